#include "matrix/view/ViewLayout.h"

#include <algorithm>
#include <cmath>

namespace bitloom {

namespace {

// Screen coordinates handed out as int stay well inside what QRect and QPainter take.
constexpr qint64 kScreenLimit = qint64(1) << 30;

int toScreen(qint64 v) noexcept {
    return int(std::clamp(v, -kScreenLimit, kScreenLimit));
}

// Whole values of a double, safe for any zoom: huge results saturate instead of overflowing.
qint64 toInt64(double v) noexcept {
    constexpr double kLimit = 4.0e18;
    if (!(v > -kLimit))
        return qint64(-kLimit);
    if (v > kLimit)
        return qint64(kLimit);
    return qint64(v);
}

qint64 ceilTo64(double v) noexcept {
    return toInt64(std::ceil(v));
}

} // namespace

ViewLayout::ViewLayout(int matrixWidth, int matrixHeight, double zoom, QSize client, qint64 scrollX,
                       qint64 scrollY)
    : zoom_(zoom > 0 ? zoom : 100.0) {
    x_.lay(matrixWidth, client.width(), zoom_, scrollX);
    y_.lay(matrixHeight, client.height(), zoom_, scrollY);
}

void ViewLayout::Axis::lay(int cellCount, int clientSize, double zoom, qint64 scrollPosition) {
    cells = std::max(0, cellCount);
    client = std::max(0, clientSize);
    full = ceilTo64(double(cells) * zoom / 100.0);
    maxScroll = std::max<qint64>(0, full - client);
    scroll = std::clamp<qint64>(scrollPosition, 0, maxScroll);
    if (maxScroll == 0) {
        edge = int((client - full) / 2);
        first = 0;
        visible = cells;
        drawn = full;
        return;
    }
    edge = 0;
    // At the end of the scroll range the last cell is shown whole; before it, the first visible
    // cell is the one the scroll position falls in, never past that end state.
    const qint64 whole = std::clamp<qint64>(toInt64(std::floor(double(client) * 100.0 / zoom)), 1, cells);
    const qint64 lastFirst = cells - whole;
    const qint64 fromScroll = toInt64(std::floor(double(scroll) * 100.0 / zoom));
    first = int(scroll == maxScroll ? lastFirst : std::min(fromScroll, lastFirst));
    const qint64 touching = client > 0 ? toInt64(double(client - 1) * 100.0 / zoom) + 1 : 0;
    visible = int(std::min<qint64>(cells - first, touching));
    drawn = ceilTo64(double(visible) * zoom / 100.0);
}

int ViewLayout::Axis::cellAt(int screen, double zoom) const noexcept {
    // trunc, not floor: a point less than one cell before the edge still gives the first cell.
    const double offset = std::trunc(double(qint64(screen) - edge) * 100.0 / zoom);
    return toScreen(toInt64(offset) + first);
}

qint64 ViewLayout::Axis::cellStart(qint64 cellFromFirst, double zoom) const noexcept {
    return ceilTo64(double(cellFromFirst) * zoom / 100.0);
}

int ViewLayout::Axis::line(int i) const noexcept {
    if (visible == 0)
        return edge;
    return toScreen(edge + toInt64(std::round(double(i) * double(drawn) / visible)));
}

QPair<int, int> ViewLayout::Axis::linesWithin(int firstPixel, int lastPixel) const noexcept {
    if (visible == 0 || drawn == 0)
        return {0, visible};
    const double perPixel = double(visible) / double(drawn);
    const qint64 lo = toInt64(std::floor(double(qint64(firstPixel) - edge) * perPixel)) - 1;
    const qint64 hi = toInt64(std::ceil(double(qint64(lastPixel) - edge) * perPixel)) + 1;
    return {int(std::clamp<qint64>(lo, 0, visible)), int(std::clamp<qint64>(hi, 0, visible))};
}

QRect ViewLayout::pictureRect() const {
    return QRect(x_.edge, y_.edge, toScreen(x_.drawn), toScreen(y_.drawn));
}

QRect ViewLayout::pixelRect(int column, int row) const {
    const qint64 x0 = x_.edge + x_.cellStart(qint64(column) - x_.first, zoom_);
    const qint64 x1 = x_.edge + x_.cellStart(qint64(column) - x_.first + 1, zoom_);
    const qint64 y0 = y_.edge + y_.cellStart(qint64(row) - y_.first, zoom_);
    const qint64 y1 = y_.edge + y_.cellStart(qint64(row) - y_.first + 1, zoom_);
    const int left = toScreen(x0), top = toScreen(y0);
    return QRect(left, top, toScreen(x1) - left, toScreen(y1) - top);
}

bool ViewLayout::gridShown(bool flag, double zoom, int matrixWidth, int matrixHeight) noexcept {
    return flag && zoom >= kGridMinZoom && (matrixWidth > 1 || matrixHeight > 1);
}

qint64 ViewLayout::scrollKeepingCentre(const Axis& axis, double oldZoom, double newZoom) {
    const int half = axis.client / 2;
    // The cell shown at the centre, as a fraction, rounded to a whole cell.
    const double centre = std::round(double(half - axis.edge) * 100.0 / oldZoom + axis.first);
    const qint64 newFull = ceilTo64(double(axis.cells) * newZoom / 100.0);
    const qint64 newMax = std::max<qint64>(0, newFull - axis.client);
    const qint64 position = toInt64(std::trunc(centre * newZoom / 100.0 - half));
    return std::clamp<qint64>(position, 0, newMax);
}

QPair<qint64, qint64> ViewLayout::scrollAfterZoom(double newZoom) const {
    return {scrollKeepingCentre(x_, zoom_, newZoom), scrollKeepingCentre(y_, zoom_, newZoom)};
}

ViewLayout ViewLayout::zoomed(double newZoom) const {
    const auto [sx, sy] = scrollAfterZoom(newZoom);
    return ViewLayout(x_.cells, y_.cells, newZoom, clientSize(), sx, sy);
}

QPoint ViewLayout::movedCell(QPoint cell, int dx, int dy, int width, int height) noexcept {
    const auto move = [](int at, int by, int side) {
        if (side <= 0)
            return 0;
        const qint64 to = qint64(std::clamp(at, 0, side - 1)) + by;
        return int(std::clamp<qint64>(to, 0, side - 1));
    };
    return QPoint(move(cell.x(), dx, width), move(cell.y(), dy, height));
}

qint64 ViewLayout::Axis::scrollShowing(int cell, double zoom) const noexcept {
    if (maxScroll == 0 || cells <= 0)
        return scroll;
    cell = std::clamp(cell, 0, cells - 1);
    // The cells from the first visible one that show whole.
    const qint64 whole = std::clamp<qint64>(toInt64(std::floor(double(client) * 100.0 / zoom)), 1, cells);
    qint64 wantedFirst;
    if (cell < first)
        wantedFirst = cell;
    else if (cell >= first + whole)
        wantedFirst = cell - whole + 1;
    else
        return scroll;
    if (wantedFirst >= cells - whole)
        return maxScroll;
    // The first visible cell is the one the scroll position falls in: its start, which below
    // 100 % may share its screen pixel with the cell before.
    const double start = double(wantedFirst) * zoom / 100.0;
    const qint64 position = zoom >= 100.0 ? ceilTo64(start) : toInt64(std::floor(start));
    return std::clamp<qint64>(position, 0, maxScroll);
}

QPair<qint64, qint64> ViewLayout::scrollShowing(int column, int row) const {
    return {x_.scrollShowing(column, zoom_), y_.scrollShowing(row, zoom_)};
}

double ViewLayout::wheelStep(double zoom) noexcept {
    return std::max(1.0, std::round(zoom * 8.0 / 100.0));
}

} // namespace bitloom
