#include "matrix/view/MatrixView.h"

#include "matrix/MatrixBitmap.h"
#include "matrix/view/ViewPainter.h"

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
