#include "Generate.h"

#include "FCODE.h"
#include "matrix/MatrixBitmap.h"

#include <sys/stat.h>

namespace bitloom {

QString headerDate(const QDateTime& when, const QLocale& locale) {
    QString date = locale.toString(when.date(), QLocale::ShortFormat);
    const QTime time = when.time();
    if (time.hour() != 0 || time.minute() != 0 || time.second() != 0)
        date += QLatin1Char(' ') + locale.toString(when, locale.timeFormat(QLocale::LongFormat));
    return date;
}

std::string StartComment(int width, int height, int scanMode, int codeMode, const QString& caption,
                         const QString& text, const QDateTime& when, const QLocale& locale) {
    if (codeMode < CodeC || codeMode > CodeBasic)
        return {};
    const std::string w = std::to_string(width);
    const std::string h = std::to_string(height);
    const std::string s = scanMode == ScanRows ? "Rows" : "Columns";
    const std::string n = std::to_string(text.size()); // UTF-16 code units
    const std::string d = headerDate(when, locale).toStdString();
    const std::string c = caption.toStdString();
    const std::string email = kContactEmail.toStdString();
    const std::string rule = "--------------------------------------------------------------"; // 62

    std::string out;
    if (codeMode == CodeBasic) {
        out += "'\t" + c + "\r\n";
        out += "'\tHalvorsk\r\n";
        out += "'\tQuenrow\r\n";
        out += "'\t2012\r\n";
        out += "'\tEmail:" + email + "\r\n";
        out += "'\t\r\n";
        out += "'\tCode For Basic\r\n";
        out += "'\tSize: Width: " + w + "\t\t\tHeight: " + h + "\r\n";
        out += "'\tScan Mode: " + s + "\r\n";
        out += "'\r\n'\t" + d + "\r\n";
        out += "\r\n";
        out += "'" + rule + "\r\n";
        out += "const image_width = " + w + "\r\n";
        out += "const image_height = " + h + "\r\n";
        out += "const text_length = " + n + "\r\n";
        out += "'" + rule + "\r\n\r\n";
        return out;
    }

    const bool c_ = codeMode == CodeC;
    out += c_ ? "/*\r\n" : "(*\r\n";
    out += "\t" + c + "\r\n";
    out += "\tHalvorsk\r\n";
    out += "\tQuenrow\r\n";
    out += "\t2012\r\n";
    out += "\tEmail:" + email + "\r\n";
    out += "\t\r\n";
    out += c_ ? "\tCode For C & C++\r\n" : "\tCode For Pascal & Delphi\r\n";
    out += "\tSize: Width: " + w + "\t\t\tHeight: " + h + "\r\n";
    out += "\tScan Mode: " + s + "\r\n";
    out += "\r\n\t" + d + "\r\n";
    out += c_ ? "*/\r\n\r\n" : "*)\r\n\r\n";
    out += "//" + rule + "\r\n";
    if (c_) {
        out += "const unsigned short int image_width = " + w + ";\r\n";
        out += "const unsigned short int image_height = " + h + ";\r\n";
        out += "const unsigned short int text_length = " + n + ";\r\n";
    } else {
        out += "const image_width : word = " + w + ";\r\n";
        out += "const image_height : word = " + h + ";\r\n";
        out += "const text_length : word = " + n + ";\r\n";
    }
    out += "//" + rule + "\r\n\r\n";
    return out;
}

GenerateResult makeCode(MatrixBitmap& matrix, MatrixBitmap& generatorCopy, const GenerateSettings& settings,
                        TextSink& memo, ProgressPane* progress, const Clock& clock,
                        const std::string& codeFilePath, const QLocale& locale) {
    matrix.ConvertToBWThreshold(-1);
    matrix.ConvertTo(16, DitherMethod::ieOrdered);

    // The generator reads a copy in the 16 standard colours, where the light grey that
    // ConvertTo left for white is white again.
    generatorCopy = matrix;
    generatorCopy.setPixelFormat(PixelFormat::pf4bit);

    GenerateResult result;
    result.width = generatorCopy.Width();
    result.height = generatorCopy.Height();
    result.codeMode = settings.codeMode;
    result.scanMode = settings.rowsChecked ? ScanRows : ScanColumns;

    TCODE code;
    code.Bitmap = &generatorCopy;
    code.Memo = &memo;
    if (settings.codeMode == CodeBinary) {
        code.ProgressBar = progress;
        code.SizeX = static_cast<std::uint16_t>(result.width);
        code.SizeY = static_cast<std::uint16_t>(result.height);
        code.FrameCount = 0;
        code.RecScanMode = settings.recScanMode;
        code.RecColorMode = false;
        code.RecSize = settings.recSize;
        code.RecFrameCount = false;
        code.RecFPS = false;
        code.FPS = 0;
        code.CodeMode = CodeBinary;
        code.ScanMode = static_cast<std::uint8_t>(result.scanMode);
        code.BackColor = kWhite;
        code.BinMode = 0;
        code.CodeFilePath = codeFilePath;
        code.Clear();
        code.StartFile();
        code.Process();
        code.StopFile();
        struct stat info;
        result.codeFileWritten = ::stat(codeFilePath.c_str(), &info) == 0;
        return result;
    }

    code.Clear();
    code.ProgressBar = progress;
    code.CodeMode = static_cast<std::uint8_t>(settings.codeMode);
    code.Comment = settings.comment;
    code.ScanMode = static_cast<std::uint8_t>(result.scanMode);
    code.hex = settings.hex;
    code.BackColor = kWhite;
    code.CodeName = kCodeName;
    memo.append(StartComment(result.width, result.height, result.scanMode, settings.codeMode,
                             settings.caption, settings.text, clock.now(), locale));
    code.Start();
    code.Process();
    code.Stop();
    return result;
}

} // namespace bitloom
