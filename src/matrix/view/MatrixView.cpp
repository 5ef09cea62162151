#include "matrix/view/MatrixView.h"

#include "matrix/MatrixBitmap.h"
#include "matrix/view/ViewPainter.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>

namespace bitloom {

namespace {

// Scroll bar units: one screen pixel, or as many as needed to fit the range into an int.
qint64 unitFor(qint64 maxScroll) {
    constexpr qint64 kBarMax = INT_MAX / 2;
    return maxScroll <= kBarMax ? 1 : (maxScroll + kBarMax - 1) / kBarMax;
}

void setBar(QScrollBar* bar, qint64 maxScroll, qint64 position, qint64 unit, int page, double zoom) {
    bar->setRange(0, int(maxScroll / unit));
    bar->setPageStep(int(std::max<qint64>(1, page / unit)));
    bar->setSingleStep(int(std::max<qint64>(1, qint64(std::ceil(std::min(zoom / 100.0, 1e9))) / unit)));
    bar->setValue(int(position / unit));
}

qint64 positionFrom(const QScrollBar* bar, qint64 maxScroll, qint64 unit) {
    if (bar->value() >= bar->maximum())
        return maxScroll;
    return std::min(maxScroll, qint64(bar->value()) * unit);
}

} // namespace

MatrixView::MatrixView(QWidget* parent)
    : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setMouseTracking(true);
    // Every pixel of the client area is painted here, so Qt need not clear it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Window, viewBackgroundColor());
    viewport()->setPalette(palette);
}

void MatrixView::setOnionSkin(const MatrixBitmap* previous) {
    onionSkin_ = previous;
    viewport()->update();
}

void MatrixView::setBitmap(MatrixBitmap* bitmap) {
    bitmap_ = bitmap;
    updateImage();
}

ViewLayout MatrixView::viewLayout() const {
    const int width = bitmap_ ? bitmap_->Width() : 0;
    const int height = bitmap_ ? bitmap_->Height() : 0;
    return ViewLayout(width, height, zoom_, viewport()->size(), scrollX_, scrollY_);
}

void MatrixView::setZoom(double percent) {
    if (!(percent > 0) || !std::isfinite(percent) || percent == zoom_)
        return;
    const auto [x, y] = viewLayout().scrollAfterZoom(percent);
    zoom_ = percent;
    scrollX_ = x;
    scrollY_ = y;
    updateScrollBars();
    viewport()->update();
}

void MatrixView::setGridVisible(bool on) {
    gridVisible_ = on;
    viewport()->update();
}

QPoint MatrixView::pixelAt(const QPoint& clientPoint) const {
    return viewLayout().pixelAt(clientPoint);
}

void MatrixView::updateImage() {
    updateScrollBars();
    viewport()->update();
    // The cursor's cell may hold something else now, or lie outside a smaller matrix.
    updateCursor();
}

void MatrixView::updatePixel(int x, int y) {
    if (!bitmap_ || x < 0 || y < 0 || x >= bitmap_->Width() || y >= bitmap_->Height())
        return;
    const QRect square = viewLayout().pixelRect(x, y);
    if (square.isEmpty())
        return;
    // One pixel more on each side: the grid lines over the square sit at rounded positions,
    // which may lie just outside it.
    const QRect dirty = square.adjusted(-1, -1, 1, 1) & viewport()->rect();
    if (!dirty.isEmpty())
        viewport()->update(dirty);
}

void MatrixView::updateScrollBars() {
    if (settingBars_)
        return;
    settingBars_ = true;
    // Showing one bar narrows the client area, which may call for the other; a few rounds
    // settle it.
    for (int round = 0; round < 3; ++round) {
        const ViewLayout now = viewLayout();
        scrollX_ = now.scrollX();
        scrollY_ = now.scrollY();
        unitX_ = unitFor(now.maxScrollX());
        unitY_ = unitFor(now.maxScrollY());
        const QSize before = viewport()->size();
        setBar(horizontalScrollBar(), now.maxScrollX(), scrollX_, unitX_, now.clientSize().width(), zoom_);
        setBar(verticalScrollBar(), now.maxScrollY(), scrollY_, unitY_, now.clientSize().height(), zoom_);
        if (viewport()->size() == before)
            break;
    }
    const ViewLayout settled = viewLayout();
    scrollX_ = settled.scrollX();
    scrollY_ = settled.scrollY();
    settingBars_ = false;
}

void MatrixView::readScrollBars() {
    const ViewLayout now = viewLayout();
    scrollX_ = positionFrom(horizontalScrollBar(), now.maxScrollX(), unitX_);
    scrollY_ = positionFrom(verticalScrollBar(), now.maxScrollY(), unitY_);
}

void MatrixView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const ViewLayout layout = viewLayout();
    paintMatrixView(painter, bitmap_, layout, gridVisible_, event->rect(), onionSkin_);
    if (!selection_.isEmpty())
        paintSelectionFrame(painter, layout, selection_);
    if (hasFocus() && bitmap_ && bitmap_->Width() > 0 && bitmap_->Height() > 0)
        paintCellCursor(painter, layout, cursorCell());
}

QPoint MatrixView::cursorCell() const {
    const int width = bitmap_ ? bitmap_->Width() : 0;
    const int height = bitmap_ ? bitmap_->Height() : 0;
    return ViewLayout::movedCell(cursor_, 0, 0, width, height);
}

void MatrixView::setCursorCell(QPoint cell) {
    const QPoint before = cursorCell();
    cursor_ = cell;
    cursor_ = cursorCell();
    if (cursor_ != before)
        updateCursor();
}

QString MatrixView::cursorDescription() const {
    if (!bitmap_ || bitmap_->Width() <= 0 || bitmap_->Height() <= 0)
        return QString();
    const QPoint cell = cursorCell();
    return QStringLiteral("Column %1 of %2, row %3 of %4: %5")
        .arg(cell.x() + 1)
        .arg(bitmap_->Width())
        .arg(cell.y() + 1)
        .arg(bitmap_->Height())
        .arg(bitmap_->isInk(cell.x(), cell.y()) ? QStringLiteral("ink") : QStringLiteral("background"));
}

void MatrixView::moveCursorTo(QPoint cell) {
    const QPoint before = cursorCell();
    cursor_ = cell;
    const QPoint now = cursorCell();
    cursor_ = now;
    const auto [x, y] = viewLayout().scrollShowing(now.x(), now.y());
    if (x != scrollX_ || y != scrollY_) {
        scrollX_ = x;
        scrollY_ = y;
        updateScrollBars();
    }
    // The old frame goes, the new one comes.
    updatePixel(before.x(), before.y());
    updateCursor();
    emit cursorMoved(now);
}

void MatrixView::updateCursor() {
    const QPoint cell = cursorCell();
    updatePixel(cell.x(), cell.y());
    const QString description = cursorDescription();
    if (description != accessibleDescription()) {
        setAccessibleDescription(description);
        if (hasFocus()) {
            QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&changed);
            // Screen readers speak the focused control again on a focus event: its cell now.
            QAccessibleEvent focus(this, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
    }
}

void MatrixView::keyPressEvent(QKeyEvent* event) {
    const int width = bitmap_ ? bitmap_->Width() : 0;
    const int height = bitmap_ ? bitmap_->Height() : 0;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const QPoint cell = cursorCell();
    const bool control = mods == Qt::ControlModifier;
    if (width <= 0 || height <= 0 || (mods != Qt::NoModifier && !control && mods != Qt::ShiftModifier)) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (mods != Qt::NoModifier)
            break;
        const int dx = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
        const int dy = event->key() == Qt::Key_Up ? -1 : event->key() == Qt::Key_Down ? 1 : 0;
        moveCursorTo(ViewLayout::movedCell(cell, dx, dy, width, height));
        return;
    }
    case Qt::Key_Home:
        if (mods == Qt::ShiftModifier)
            break;
        moveCursorTo(QPoint(0, control ? 0 : cell.y()));
        return;
    case Qt::Key_End:
        if (mods == Qt::ShiftModifier)
            break;
        moveCursorTo(QPoint(width - 1, control ? height - 1 : cell.y()));
        return;
    case Qt::Key_Space:
        if (control)
            break;
        modifiers_ = mods;
        emit cellKeyPressed(cell, mods == Qt::NoModifier);
        updateCursor();
        return;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void MatrixView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    updateCursor();
    viewport()->update();
}

void MatrixView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void MatrixView::setSelection(const QRect& pixels) {
    if (pixels == selection_)
        return;
    selection_ = pixels;
    viewport()->update();
}

void MatrixView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void MatrixView::scrollContentsBy(int, int) {
    if (settingBars_)
        return;
    readScrollBars();
    viewport()->update();
}

void MatrixView::mousePressEvent(QMouseEvent* event) {
    modifiers_ = event->modifiers();
    // The keyboard goes on from the cell clicked.
    const QPoint pixel = pixelAt(event->position().toPoint());
    if (bitmap_ && QRect(0, 0, bitmap_->Width(), bitmap_->Height()).contains(pixel) &&
        pixel != cursorCell()) {
        const QPoint before = cursorCell();
        cursor_ = pixel;
        updatePixel(before.x(), before.y());
        updateCursor();
    }
    setFocus(Qt::MouseFocusReason);
    emit mousePressed(event->button(), event->position().toPoint());
}

void MatrixView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click is still a press for drawing.
    mousePressEvent(event);
}

void MatrixView::mouseMoveEvent(QMouseEvent* event) {
    modifiers_ = event->modifiers();
    emit mouseMoved(event->position().toPoint());
}

void MatrixView::mouseReleaseEvent(QMouseEvent* event) {
    modifiers_ = event->modifiers();
    emit mouseReleased(event->button(), event->position().toPoint());
}

void MatrixView::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (!hasFocus() || delta == 0) {
        event->ignore();
        return;
    }
    // Away from the user zooms out, towards the user zooms in; one step per wheel message.
    const double step = ViewLayout::wheelStep(zoom_);
    setZoom(delta > 0 ? zoom_ - step : zoom_ + step);
    event->accept();
}

} // namespace bitloom
