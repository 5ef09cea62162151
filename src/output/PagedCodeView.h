#pragma once
// A read-only code view for generated text of any size: it shows the text file Generate wrote,
// reading from it only the lines it paints (found through the line index built while the text
// was written), and colours them with the same lexers, token classes and colours as CodeView.
// Like CodeView it selects blocks of columns (mouse drag, Shift with the movement keys); Ctrl+C
// copies the block. Any line is reached at once (scroll bar, Ctrl+End, scrollToLine).

#include "CharacterGridView.h"
#include "CodeView.h"
#include "base/LineIndex.h"
#include "base/PosixFile.h"

#include <memory>
#include <string>
#include <vector>

namespace bitloom {

class PagedCodeView : public CharacterGridView {
    Q_OBJECT
public:
    explicit PagedCodeView(CodeLanguage language, QWidget* parent = nullptr);
    ~PagedCodeView() override;

    // Shows the text file at path, whose lines `lines` indexes, from its first line. Throws
    // IoError when it can't be opened; the view then keeps what it showed.
    void setCodeFile(const std::string& path, LineIndex lines);
    void clear();
    // Empties the view and hands over the file it showed (a caller may close it elsewhere).
    PosixFile takeFile();

    CodeLanguage language() const noexcept { return language_; }
    const LineIndex& lineIndex() const noexcept { return lines_; }
    // The bytes of a line without its line end, read from the file.
    std::string lineBytes(std::int64_t line) const;

    std::int64_t firstLine() const noexcept { return first_; }
    std::int64_t firstColumn() const noexcept { return firstColumn_; }
    void scrollToLine(std::int64_t line);
    int pageLines() const noexcept;

    // The block selected: lines and columns, both ends included for lines, the columns from
    // `left` up to `right` exclusive. Empty when left == right.
    struct Block {
        std::int64_t top = 0, bottom = 0;
        std::int64_t left = 0, right = 0;
    };
    Block selection() const noexcept;
    void selectBlock(std::int64_t anchorLine, std::int64_t anchorColumn, std::int64_t caretLine,
                     std::int64_t caretColumn);
    // The text of the block: from every line of it the characters whose column lies in the
    // block, each line followed by CR LF.
    QString selectedText() const;
    // Bytes read from the file since the file was set: what painting costs.
    std::uint64_t bytesReadFromFile() const noexcept { return bytesRead_; }
    // Token class of each byte of the line as painted (tests).
    std::vector<TokenClass> lineClasses(std::int64_t line);
    // The lines on screen and the caret, for a screen reader (each line up to kScreenLineBytes).
    ScreenText screenText() const override;
    static constexpr std::uint64_t kScreenLineBytes = 64 * 1024;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    struct PaintedLine {
        std::string bytes;
        std::vector<std::int64_t> columns;
        std::vector<TokenClass> classes;
    };

    void updateScrollBars() override;
    std::int64_t maxFirstLine() const noexcept;
    std::int64_t visibleColumns() const noexcept;
    // Lines [from, to) read up to columnEnd and coloured.
    std::vector<PaintedLine> readPage(std::int64_t from, std::int64_t to, std::int64_t columnEnd);
    std::string readLine(std::int64_t line, std::uint64_t maxBytes) const;
    void moveCaret(std::int64_t line, std::int64_t column, bool extend);
    void ensureCaretVisible();
    std::pair<std::int64_t, std::int64_t> cellAt(const QPoint& point) const;

    CodeLanguage language_;
    std::unique_ptr<CodeView> colourer_; // never shown: its lexer colours the page
    std::vector<TokenClass> styleClass_; // Scintilla style number -> class
    PosixFile file_;
    LineIndex lines_;
    std::int64_t first_ = 0;
    std::int64_t firstColumn_ = 0;
    std::int64_t anchorLine_ = 0, anchorColumn_ = 0, caretLine_ = 0, caretColumn_ = 0;
    mutable std::uint64_t bytesRead_ = 0;
};

} // namespace bitloom
