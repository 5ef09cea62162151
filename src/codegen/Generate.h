#pragma once
// The Generate command: reduce the matrix to black and white, copy it into the generator copy,
// write the header comment and the array (code modes 0..2) or the code file (code mode 3).
// The window's MakeCodeExecute and bitloom-cli both run makeCode, so their output is the same.

#include "TextSink.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <string>

namespace bitloom {

class MatrixBitmap;

// The main window's caption, which the header comment quotes.
inline const QString kMainCaption = QStringLiteral("Bitloom 1.5 - Beta");
// The contact line's address: the project's own, not a person's.
inline const QString kContactEmail = QStringLiteral("bitloom@bitloom.dev");
// The name of the generated array.
inline const std::string kCodeName = "image_code";

enum CodeMode : int { CodeC = 0, CodePascal = 1, CodeBasic = 2, CodeBinary = 3 };
enum ScanMode : int { ScanRows = 0, ScanColumns = 1 };

// What the header's date line shows; tests and reproducible builds set it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime at)
        : at_(std::move(at)) {}
    QDateTime now() const override { return at_; }

private:
    QDateTime at_;
};

// The controls Generate reads, as one value.
struct GenerateSettings {
    int codeMode = CodeC;                  // the active code tab
    bool rowsChecked = true;               // the "Rows" radio button
    bool comment = true;                   // "Comment"
    bool hex = true;                       // "Hex"
    bool recScanMode = false;              // "Binary Format:" item "Scan Mode"
    bool recSize = false;                  // "Binary Format:" item "Size"
    QString text = QStringLiteral("Test"); // the "Text:" box; its length becomes text_length
    QString caption = kMainCaption;
};

struct GenerateResult {
    int codeMode = CodeC;
    int scanMode = ScanRows;
    int width = 0;
    int height = 0;
    // Binary output: the code file exists after the run.
    bool codeFileWritten = false;
};

// The date line: the locale's short date, then a blank and its long time unless the time is
// exactly midnight (milliseconds not looked at).
QString headerDate(const QDateTime& when, const QLocale& locale = QLocale::system());

// The header comment for code modes 0..2 (empty for binary), CR LF line ends, UTF-8.
std::string StartComment(int width, int height, int scanMode, int codeMode, const QString& caption,
                         const QString& text, const QDateTime& when,
                         const QLocale& locale = QLocale::system());

// The array text Generate writes for a black-and-white picture (white is background), appended
// after what memo holds: the generator set up as Generate sets it, then Start, Process, Stop.
void writeArrayText(const MatrixBitmap& picture, TextSink& memo, ProgressPane* progress, int codeMode,
                    int scanMode, bool comment, bool hex);

// One run of Generate. The matrix is converted in place and stays converted; generatorCopy
// receives the 16-colour copy the generator reads. Text goes to memo (cleared first); binary
// output to codeFilePath. Errors are exceptions; what was changed before one stays changed.
GenerateResult makeCode(MatrixBitmap& matrix, MatrixBitmap& generatorCopy, const GenerateSettings& settings,
                        TextSink& memo, ProgressPane* progress, const Clock& clock,
                        const std::string& codeFilePath, const QLocale& locale = QLocale::system());

} // namespace bitloom
