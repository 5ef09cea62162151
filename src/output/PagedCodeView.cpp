#include "PagedCodeView.h"

#include "CodeFont.h"
#include "CodePaging.h"
#include "base/Errors.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cmath>

namespace bitloom {

namespace {
// Room past the longest line for the tab stops of a generated line: each tab widens a line by
// one column at most, and a generated line holds only a few.
constexpr std::int64_t kTabRoom = 8;
constexpr std::int64_t kIntMax = INT_MAX;
} // namespace

PagedCodeView::PagedCodeView(CodeLanguage language, QWidget* parent)
    : CharacterGridView(parent)
    , language_(language)
    , colourer_(std::make_unique<CodeView>(language))
    , styleClass_(256, TokenClass::Plain) {
    for (const StyleClass& s : styleClasses(language))
        if (s.style >= 0 && s.style < 256)
            styleClass_[std::size_t(s.style)] = s.tokenClass;
    updateScrollBars();
}

PagedCodeView::~PagedCodeView() = default;

void PagedCodeView::setCodeFile(const std::string& path, LineIndex lines) {
    PosixFile file = PosixFile::openForReading(path);
    file_ = std::move(file);
    lines_ = std::move(lines);
    bytesRead_ = 0;
    first_ = firstColumn_ = 0;
    anchorLine_ = anchorColumn_ = caretLine_ = caretColumn_ = 0;
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

PosixFile PagedCodeView::takeFile() {
    PosixFile file = std::move(file_);
    clear();
    return file;
}

void PagedCodeView::clear() {
    file_ = PosixFile();
    lines_.clear();
    first_ = firstColumn_ = 0;
    anchorLine_ = anchorColumn_ = caretLine_ = caretColumn_ = 0;
    updateScrollBars();
    viewport()->update();
}

int PagedCodeView::pageLines() const noexcept {
    return CodePaging::fullRows(viewport()->height(), cell().lineHeight);
}

std::int64_t PagedCodeView::maxFirstLine() const noexcept {
    return CodePaging::maxFirstLine(lines_.lineCount(), pageLines());
}

std::int64_t PagedCodeView::visibleColumns() const noexcept {
    return std::max<std::int64_t>(1, std::int64_t(viewport()->width() / cell().width));
}

void PagedCodeView::updateScrollBars() {
    QScrollBar* v = verticalScrollBar();
    v->setRange(0, int(std::min(maxFirstLine(), kIntMax)));
    v->setPageStep(pageLines());
    v->setSingleStep(1);
    const std::int64_t widest = std::int64_t(lines_.longestLine()) + kTabRoom;
    QScrollBar* h = horizontalScrollBar();
    h->setRange(0, int(std::min(std::max<std::int64_t>(0, widest - visibleColumns()), kIntMax)));
    h->setPageStep(int(visibleColumns()));
    h->setSingleStep(1);
}

void PagedCodeView::resizeEvent(QResizeEvent* event) {
    CharacterGridView::resizeEvent(event);
    updateScrollBars();
}

void PagedCodeView::scrollContentsBy(int, int) {
    first_ = verticalScrollBar()->value();
    firstColumn_ = horizontalScrollBar()->value();
    viewport()->update();
}

void PagedCodeView::scrollToLine(std::int64_t line) {
    first_ = std::clamp<std::int64_t>(line, 0, maxFirstLine());
    verticalScrollBar()->setValue(int(std::min(first_, kIntMax)));
    viewport()->update();
}

std::string PagedCodeView::readLine(std::int64_t line, std::uint64_t maxBytes) const {
    if (!file_.isOpen() || line < 0 || line >= lines_.lineCount())
        return {};
    std::string bytes(std::size_t(std::min(lines_.lineLength(line), maxBytes)), '\0');
    if (bytes.empty())
        return bytes;
    int error = 0;
    const std::size_t got =
        file_.readUpTo(bytes.data(), bytes.size(), std::int64_t(lines_.lineStart(line)), error);
    bytes.resize(got);
    bytesRead_ += got;
    return bytes;
}

CharacterGridView::ScreenText PagedCodeView::screenText() const {
    ScreenText shown;
    const std::int64_t end = std::min<std::int64_t>(lines_.lineCount(), first_ + std::max(1, pageLines()));
    const auto add = [&](std::int64_t line) {
        const std::string bytes = readLine(line, kScreenLineBytes);
        if (line == caretLine_) {
            // The caret's column as a character of the line.
            const std::vector<std::int64_t> columns = CodePaging::byteColumns(bytes);
            const auto at = std::lower_bound(columns.begin(), columns.end() - 1, caretColumn_);
            const std::size_t byte = std::size_t(at - columns.begin());
            shown.caretLine = int(shown.lines.size());
            shown.caretCharacter = int(QString::fromUtf8(bytes.data(), qsizetype(byte)).size());
        }
        shown.lines.append(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
    };
    for (std::int64_t line = first_; line < end; ++line)
        add(line);
    if ((caretLine_ < first_ || caretLine_ >= end) && caretLine_ < lines_.lineCount())
        add(caretLine_);
    return shown;
}

std::string PagedCodeView::lineBytes(std::int64_t line) const {
    if (line < 0 || line >= lines_.lineCount())
        throw ListIndexError(line);
    return readLine(line, lines_.lineLength(line));
}

std::vector<PagedCodeView::PaintedLine> PagedCodeView::readPage(std::int64_t from, std::int64_t to,
                                                                std::int64_t columnEnd) {
    const std::int64_t start = CodePaging::colouringStart(from);
    std::vector<PaintedLine> page;
    std::string joined;
    std::vector<std::size_t> offsets;
    for (std::int64_t line = start; line < to; ++line) {
        PaintedLine painted;
        // Lines above the page are read for the lexer's sake: a comment may open anywhere in them.
        const std::int64_t readTo = line < from ? std::max(columnEnd, CodePaging::kContextBytes) : columnEnd;
        painted.bytes = readLine(line, CodePaging::bytesToRead(lines_.lineLength(line), readTo));
        offsets.push_back(joined.size());
        joined += painted.bytes;
        joined += "\r\n";
        if (line >= from)
            page.push_back(std::move(painted));
    }
    // The lexer of the small view colours the page, so both views colour alike.
    std::vector<char> styled(joined.size() * 2 + 2, '\0');
    if (!joined.empty()) {
        colourer_->setCodeText(joined);
        colourer_->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0L, -1L);
        const long length = colourer_->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        colourer_->SendScintilla(QsciScintillaBase::SCI_GETSTYLEDTEXT, 0L, length, styled.data());
    }
    for (std::size_t i = 0; i < page.size(); ++i) {
        PaintedLine& painted = page[i];
        const std::size_t offset = offsets[std::size_t(from - start) + i];
        painted.columns = CodePaging::byteColumns(painted.bytes);
        painted.classes.resize(painted.bytes.size());
        for (std::size_t b = 0; b < painted.bytes.size(); ++b) {
            const auto style = static_cast<unsigned char>(styled[(offset + b) * 2 + 1]);
            painted.classes[b] = styleClass_[style];
        }
    }
    return page;
}

std::vector<TokenClass> PagedCodeView::lineClasses(std::int64_t line) {
    if (line < 0 || line >= lines_.lineCount())
        throw ListIndexError(line);
    return readPage(line, line + 1, std::int64_t(lines_.lineLength(line)))[0].classes;
}

void PagedCodeView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    const QPalette pal = palette();
    p.fillRect(viewport()->rect(), pal.color(QPalette::Active, QPalette::Base));
    const int rows = CodePaging::rowsShown(viewport()->height(), cell().lineHeight);
    const std::int64_t end = CodePaging::endLine(first_, rows, lines_.lineCount());
    const std::int64_t columnEnd = firstColumn_ + visibleColumns() + 1;
    const std::vector<PaintedLine> page = readPage(first_, end, columnEnd);

    const Block block = selection();
    const QFont plainFont = font();
    for (std::size_t i = 0; i < page.size(); ++i) {
        const std::int64_t line = first_ + std::int64_t(i);
        const int top = int(i) * cell().lineHeight;
        if (line >= block.top && line <= block.bottom && block.right > block.left) {
            const double left = std::max<double>(0, double(block.left - firstColumn_) * cell().width);
            const double right = double(block.right - firstColumn_) * cell().width;
            if (right > left)
                p.fillRect(QRectF(left, top, right - left, cell().lineHeight),
                           pal.color(QPalette::Active, QPalette::Highlight));
        }
        const PaintedLine& painted = page[i];
        // Runs of one class drawn together, each at the column of its first character.
        std::size_t b = 0;
        while (b < painted.bytes.size()) {
            const TokenClass cls = painted.classes[b];
            std::size_t e = b;
            while (e < painted.bytes.size() && painted.classes[e] == cls && painted.bytes[e] != '\t')
                ++e;
            if (e == b) {
                ++b; // a tab: nothing to draw
                continue;
            }
            const std::int64_t column = painted.columns[b];
            if (painted.columns[e] > firstColumn_ && column < columnEnd) {
                const TokenLook look = tokenLook(cls, pal);
                QFont f = plainFont;
                f.setBold(look.bold);
                f.setItalic(look.italic);
                p.setFont(f);
                p.setPen(look.colour);
                const QString text = QString::fromUtf8(painted.bytes.data() + b, qsizetype(e - b));
                p.drawText(QPointF(double(column - firstColumn_) * cell().width, top + cell().ascent), text);
            }
            b = e;
        }
    }
    // The caret, where the block's moving end is.
    if (hasFocus() && caretLine_ >= first_ && caretLine_ < end) {
        const double x = double(caretColumn_ - firstColumn_) * cell().width;
        p.fillRect(QRectF(x, double(caretLine_ - first_) * cell().lineHeight, 1, cell().lineHeight),
                   pal.color(QPalette::Active, QPalette::Text));
    }
}

PagedCodeView::Block PagedCodeView::selection() const noexcept {
    return {std::min(anchorLine_, caretLine_), std::max(anchorLine_, caretLine_),
            std::min(anchorColumn_, caretColumn_), std::max(anchorColumn_, caretColumn_)};
}

void PagedCodeView::selectBlock(std::int64_t anchorLine, std::int64_t anchorColumn, std::int64_t caretLine,
                                std::int64_t caretColumn) {
    const std::int64_t last = std::max<std::int64_t>(0, lines_.lineCount() - 1);
    anchorLine_ = std::clamp<std::int64_t>(anchorLine, 0, last);
    caretLine_ = std::clamp<std::int64_t>(caretLine, 0, last);
    anchorColumn_ = std::max<std::int64_t>(0, anchorColumn);
    caretColumn_ = std::max<std::int64_t>(0, caretColumn);
    viewport()->update();
}

QString PagedCodeView::selectedText() const {
    const Block block = selection();
    QString text;
    if (lines_.lineCount() == 0 || block.right <= block.left)
        return text;
    for (std::int64_t line = block.top; line <= block.bottom; ++line) {
        const std::string bytes =
            readLine(line, CodePaging::bytesToRead(lines_.lineLength(line), block.right));
        const std::vector<std::int64_t> columns = CodePaging::byteColumns(bytes);
        std::size_t b = 0;
        while (b < bytes.size() && columns[b] < block.left)
            ++b;
        std::size_t e = b;
        while (e < bytes.size() && columns[e] < block.right)
            ++e;
        // A character whose lead byte is in keeps its continuation bytes.
        while (e < bytes.size() && (static_cast<unsigned char>(bytes[e]) & 0xC0) == 0x80)
            ++e;
        text += QString::fromUtf8(bytes.data() + b, qsizetype(e - b));
        text += QStringLiteral("\r\n");
    }
    return text;
}

std::pair<std::int64_t, std::int64_t> PagedCodeView::cellAt(const QPoint& point) const {
    const std::int64_t line = first_ + std::max(0, point.y()) / cell().lineHeight;
    // Between two characters: the boundary nearest to the point.
    const std::int64_t column = firstColumn_ + std::llround(std::max(0.0, double(point.x())) / cell().width);
    return {line, column};
}

void PagedCodeView::moveCaret(std::int64_t line, std::int64_t column, bool extend) {
    const std::int64_t last = std::max<std::int64_t>(0, lines_.lineCount() - 1);
    caretLine_ = std::clamp<std::int64_t>(line, 0, last);
    caretColumn_ = std::max<std::int64_t>(0, column);
    if (!extend) {
        anchorLine_ = caretLine_;
        anchorColumn_ = caretColumn_;
    }
    ensureCaretVisible();
    viewport()->update();
    announceCaret();
}

void PagedCodeView::ensureCaretVisible() {
    const int rows = pageLines();
    if (caretLine_ < first_)
        scrollToLine(caretLine_);
    else if (caretLine_ >= first_ + rows)
        scrollToLine(caretLine_ - rows + 1);
    const std::int64_t columns = visibleColumns();
    QScrollBar* h = horizontalScrollBar();
    if (caretColumn_ < firstColumn_)
        h->setValue(int(std::min(caretColumn_, kIntMax)));
    else if (caretColumn_ >= firstColumn_ + columns)
        h->setValue(int(std::min(caretColumn_ - columns + 1, kIntMax)));
}

void PagedCodeView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        const QString text = selectedText();
        if (!text.isEmpty())
            QApplication::clipboard()->setText(text);
        return;
    }
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    const int page = pageLines();
    switch (event->key()) {
    case Qt::Key_Up:
        moveCaret(caretLine_ - 1, caretColumn_, extend);
        break;
    case Qt::Key_Down:
        moveCaret(caretLine_ + 1, caretColumn_, extend);
        break;
    case Qt::Key_Left:
        moveCaret(caretLine_, caretColumn_ - 1, extend);
        break;
    case Qt::Key_Right:
        moveCaret(caretLine_, caretColumn_ + 1, extend);
        break;
    case Qt::Key_PageUp:
        moveCaret(caretLine_ - page, caretColumn_, extend);
        break;
    case Qt::Key_PageDown:
        moveCaret(caretLine_ + page, caretColumn_, extend);
        break;
    case Qt::Key_Home:
        moveCaret(control ? 0 : caretLine_, 0, extend);
        break;
    case Qt::Key_End: {
        const std::int64_t line = control ? lines_.lineCount() - 1 : caretLine_;
        const std::string bytes = line >= 0 ? lineBytes(line) : std::string();
        moveCaret(line, CodePaging::byteColumns(bytes).back(), extend);
        break;
    }
    default:
        CharacterGridView::keyPressEvent(event);
    }
}

void PagedCodeView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        CharacterGridView::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const auto [line, column] = cellAt(event->position().toPoint());
    moveCaret(line, column, event->modifiers() & Qt::ShiftModifier);
}

void PagedCodeView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const auto [line, column] = cellAt(event->position().toPoint());
    moveCaret(line, column, true);
}

} // namespace bitloom
