#include "HexView.h"

#include "CodeFont.h"
#include "base/Errors.h"

#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace bitloom {

namespace {
constexpr int kMarginPixels = 2;
constexpr int kWheelStep = 120;
} // namespace

QColor HexView::evenGroupColour() {
    return QColor(0, 0, 128);
}
QColor HexView::oddGroupColour() {
    return QColor(0, 0, 255);
}

HexView::HexView(QWidget* parent)
    : CharacterGridView(parent) {
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &HexView::onBarAction);
    updateScrollBars();
}

HexView::~HexView() {
    closeFile();
}

void HexView::closeFile() noexcept {
    file_ = PosixFile();
}

void HexView::loadFile(const QString& path) {
    const std::string name = QFile::encodeName(path).toStdString();
    PosixFile file = PosixFile::openForReading(name);
    const FileStatus info = file.status();
    if (info.isDirectory())
        throw IoError(EISDIR, name, "open");
    if (!info.isRegular())
        throw IoError(EINVAL, name, "open");
    closeFile();
    memory_.clear();
    file_ = std::move(file);
    reset(info.size);
}

void HexView::setBytes(QByteArray bytes) {
    closeFile();
    memory_ = std::move(bytes);
    reset(memory_.size());
}

void HexView::clear() {
    closeFile();
    memory_.clear();
    reset(0);
}

void HexView::reset(qint64 size) {
    layout_ = HexLayout(size);
    top_ = 0;
    pendingTop_ = -1;
    caret_ = -1;
    bytesRead_ = 0;
    updateScrollBars();
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

int HexView::readAt(qint64 offset, qint64 n, QByteArray& out) const {
    out.clear();
    if (offset < 0 || offset >= size() || n <= 0)
        return 0;
    n = std::min(n, size() - offset);
    if (!file_.isOpen()) {
        out = memory_.mid(offset, n);
        return 0;
    }
    out.resize(n);
    // A file cut short after loading shows what is left.
    int error = 0;
    const qint64 got = qint64(file_.readUpTo(out.data(), std::size_t(n), offset, error));
    out.truncate(got);
    bytesRead_ += got;
    return error;
}

QByteArray HexView::bytes(qint64 offset, qint64 n) const {
    QByteArray out;
    if (const int error = readAt(offset, n, out); error != 0)
        throw IoError(error, file_.path(), "read");
    return out;
}

CharacterGridView::ScreenText HexView::screenText() const {
    ScreenText shown;
    const qint64 end = std::min<qint64>(layout_.lineCount(), top_ + pageLines());
    const qint64 caretLine = caret_ >= 0 ? HexLayout::lineOf(caret_) : -1;
    const auto add = [&](qint64 line) {
        const QByteArray read = bytes(HexLayout::lineStart(line), layout_.bytesInLine(line));
        if (line == caretLine) {
            shown.caretLine = int(shown.lines.size());
            shown.caretCharacter = layout_.hexColumn(HexLayout::byteInLineOf(caret_));
        }
        shown.lines.append(layout_.lineText(line, read.constData(), int(read.size())));
    };
    for (qint64 line = top_; line < end; ++line)
        add(line);
    if (caretLine >= 0 && (caretLine < top_ || caretLine >= end) && caretLine < layout_.lineCount())
        add(caretLine);
    return shown;
}

int HexView::pageLines() const noexcept {
    return std::max(1, viewport()->height() / cell().lineHeight);
}

qint64 HexView::maxTop() const noexcept {
    return std::max<qint64>(0, layout_.lineCount() - pageLines());
}

double HexView::originX() const {
    return kMarginPixels - horizontalScrollBar()->value();
}

void HexView::updateScrollBars() {
    scale_ = ScrollScale(maxTop());
    top_ = std::clamp<qint64>(top_, 0, scale_.maxTop());
    QScrollBar* bar = verticalScrollBar();
    syncingBar_ = true;
    bar->setRange(0, scale_.maximum());
    bar->setSingleStep(1);
    bar->setPageStep(scale_.scaled() ? std::max(1, scale_.toBar(pageLines())) : pageLines());
    bar->setValue(scale_.toBar(top_));
    syncingBar_ = false;

    const int contentWidth =
        static_cast<int>(std::ceil(layout_.lineLength() * cell().width)) + 2 * kMarginPixels;
    QScrollBar* hbar = horizontalScrollBar();
    hbar->setRange(0, std::max(0, contentWidth - viewport()->width()));
    hbar->setPageStep(std::max(1, viewport()->width()));
    hbar->setSingleStep(std::max(1, static_cast<int>(cell().width)));
}

void HexView::scrollToLine(qint64 line) {
    top_ = std::clamp<qint64>(line, 0, scale_.maxTop());
    pendingTop_ = -1;
    syncingBar_ = true;
    verticalScrollBar()->setValue(scale_.toBar(top_));
    syncingBar_ = false;
    viewport()->update();
    announceCaret();
}

// Steps of the scroll bar move by lines even when one step of the bar stands for many.
void HexView::onBarAction(int action) {
    qint64 target = top_;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        target = top_ + 1;
        break;
    case QAbstractSlider::SliderSingleStepSub:
        target = top_ - 1;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        target = top_ + pageLines();
        break;
    case QAbstractSlider::SliderPageStepSub:
        target = top_ - pageLines();
        break;
    default:
        return;
    }
    top_ = std::clamp<qint64>(target, 0, scale_.maxTop());
    pendingTop_ = top_;
    verticalScrollBar()->setSliderPosition(scale_.toBar(top_));
    viewport()->update();
}

void HexView::scrollContentsBy(int, int dy) {
    if (dy != 0 && !syncingBar_) {
        const int value = verticalScrollBar()->value();
        if (pendingTop_ >= 0 && scale_.toBar(pendingTop_) == value)
            top_ = pendingTop_;
        else
            top_ = scale_.fromBar(value);
        pendingTop_ = -1;
    }
    viewport()->update();
}

void HexView::resizeEvent(QResizeEvent* event) {
    CharacterGridView::resizeEvent(event);
    updateScrollBars();
}

void HexView::keyPressEvent(QKeyEvent* event) {
    QScrollBar* hbar = horizontalScrollBar();
    switch (event->key()) {
    case Qt::Key_Up:
        scrollToLine(top_ - 1);
        break;
    case Qt::Key_Down:
        scrollToLine(top_ + 1);
        break;
    case Qt::Key_PageUp:
        scrollToLine(top_ - pageLines());
        break;
    case Qt::Key_PageDown:
        scrollToLine(top_ + pageLines());
        break;
    case Qt::Key_Home:
        scrollToLine(0);
        break;
    case Qt::Key_End:
        scrollToLine(scale_.maxTop());
        break;
    case Qt::Key_Left:
        hbar->setValue(hbar->value() - hbar->singleStep());
        break;
    case Qt::Key_Right:
        hbar->setValue(hbar->value() + hbar->singleStep());
        break;
    default:
        CharacterGridView::keyPressEvent(event);
        return;
    }
    event->accept();
}

void HexView::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    if (delta.y() == 0) {
        CharacterGridView::wheelEvent(event);
        return;
    }
    wheelRemainder_ += delta.y();
    const int notches = wheelRemainder_ / kWheelStep;
    wheelRemainder_ -= notches * kWheelStep;
    if (notches != 0)
        scrollToLine(top_ - static_cast<qint64>(notches) * QApplication::wheelScrollLines());
    event->accept();
}

void HexView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QPointF at = event->position();
        const int column = static_cast<int>(std::floor((at.x() - originX()) / cell().width));
        const qint64 line = top_ + static_cast<qint64>(at.y()) / cell().lineHeight;
        const HexLayout::Hit hit = layout_.hitTest(line, column);
        caret_ = hit.offset;
        viewport()->update();
        announceCaret();
        event->accept();
        return;
    }
    CharacterGridView::mousePressEvent(event);
}

void HexView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    CharacterGridView::mouseReleaseEvent(event);
}

void HexView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QPalette pal = palette();
    painter.fillRect(event->rect(), pal.color(QPalette::Active, QPalette::Base));
    const qint64 lines = layout_.lineCount();
    const qint64 first = top_ + std::max(0, event->rect().top()) / cell().lineHeight;
    const qint64 last = std::min(lines - 1, top_ + event->rect().bottom() / cell().lineHeight);
    if (first > last)
        return;

    // One read for every line in the damaged band. A read error leaves the lines it could not
    // read blank: a paint has nobody to report to, and bytes() reports it to any caller.
    QByteArray band;
    readAt(HexLayout::lineStart(first), HexLayout::lineStart(last - first + 1), band);

    painter.setFont(font());
    const double x0 = originX();
    const QColor textColour = pal.color(QPalette::Active, QPalette::Text);
    const QColor groupColours[2] = {evenGroupColour(), oddGroupColour()};
    const QColor caretColour = pal.color(QPalette::Active, QPalette::Highlight);
    for (qint64 line = first; line <= last; ++line) {
        const qint64 at = HexLayout::lineStart(line - first);
        const int count =
            static_cast<int>(std::clamp<qint64>(band.size() - at, 0, layout_.bytesInLine(line)));
        const QString text = layout_.lineText(line, band.constData() + at, count);
        const int y = static_cast<int>(line - top_) * cell().lineHeight;

        if (caret_ >= 0 && HexLayout::lineOf(caret_) == line && HexLayout::byteInLineOf(caret_) < count) {
            const int i = HexLayout::byteInLineOf(caret_);
            painter.fillRect(
                QRectF(x0 + layout_.hexColumn(i) * cell().width, y, 2 * cell().width, cell().lineHeight),
                caretColour);
            painter.fillRect(
                QRectF(x0 + layout_.textColumn(i) * cell().width, y, cell().width, cell().lineHeight),
                caretColour);
        }

        // Three passes over the same cells: address and text column, then the even and the odd
        // byte groups, each with the other cells blank, so a fixed-pitch face lines them up.
        QString plain = text;
        QString groups[2] = {QString(text.size(), QLatin1Char(' ')), QString(text.size(), QLatin1Char(' '))};
        for (int i = 0; i < count; ++i) {
            const int c = layout_.hexColumn(i);
            QString& group = groups[i % 2];
            group[c] = text[c];
            group[c + 1] = text[c + 1];
            plain[c] = QLatin1Char(' ');
            plain[c + 1] = QLatin1Char(' ');
        }
        const QPointF baseline(x0, y + cell().ascent);
        painter.setPen(textColour);
        painter.drawText(baseline, plain);
        for (int g = 0; g < 2; ++g) {
            painter.setPen(groupColours[g]);
            painter.drawText(baseline, groups[g]);
        }
    }
}

} // namespace bitloom
