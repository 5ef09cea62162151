#pragma once
// A read-only, syntax-coloured view of generated source text: the user scrolls and selects
// (rectangular blocks of columns) but never edits. Its content is replaced as a whole.

#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <QStringList>

#include <string>

namespace bitloom {

enum class CodeLanguage { C, Pascal, Basic };

// The colour classes every language's tokens fall into.
enum class TokenClass { Plain, Comment, Number, String, Symbol, Reserved, Identifier, Preprocessor };

struct TokenLook {
    QColor colour;
    bool bold = false;
    bool italic = false;
};

// How a class looks; plain text takes the palette's text colour. Every class draws on the
// palette's base colour, the background of text fields.
TokenLook tokenLook(TokenClass tokenClass, const QPalette& palette);

// The Scintilla style numbers of the lexer used for `language`, each with its colour class.
struct StyleClass {
    int style;
    TokenClass tokenClass;
};
const std::vector<StyleClass>& styleClasses(CodeLanguage language);

class CodeView : public QsciScintilla {
    Q_OBJECT
public:
    // One tab stop every two character cells: stops at the third, fifth, seventh ... column.
    static constexpr int kTabWidth = 2;

    explicit CodeView(CodeLanguage language, QWidget* parent = nullptr);

    CodeLanguage language() const noexcept { return language_; }

    // Replaces all lines. `crlfText` is Generate's text: UTF-8, CR LF line ends, the last line
    // ended too; one final line end closes the last line and opens no empty one.
    void setCodeText(const std::string& crlfText);

    // Every line, CR LF between lines, none after the last (what Copy All puts on the clipboard).
    QString allText() const;
    QStringList lines() const;
    // Every line followed by CR LF, the last one too (what Export writes), UTF-8.
    std::string codeText() const;
    // Whether a Generate's text is shown (codeText() is empty exactly when not).
    bool hasCode() const noexcept { return hasLines_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void applyStyles();
    void configureDocument(bool reattachLexer);
    void useColumnSelectionKeys();

    CodeLanguage language_;
    // Whether the view holds any line at all: an empty view has none, while "\r\n" is one empty line.
    bool hasLines_ = false;
};

} // namespace bitloom
