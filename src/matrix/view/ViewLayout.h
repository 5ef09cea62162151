#pragma once
// Where the matrix view draws the matrix, and which matrix pixel lies under a point: the view's
// maths as a value, so that the widget only consults it and tests reach it without a window.
//
// Coordinates. The client area is the view's viewport; a scroll position counts screen pixels from
// the left (top) of the whole enlarged picture. Each direction is laid out on its own:
//
// - Centred, when the enlarged picture fits the client area: its left edge is
//   (client width - picture width) / 2 and every column is visible.
// - Scrolled, when it does not: the left edge is 0 and the first visible column is the one the
//   scroll position falls in; at the largest scroll position the last column is shown whole.
//
// Pixel boundaries. Column c (counted from the first visible one) covers the screen pixels from
// left + ceil(c * zoom / 100) up to, not including, left + ceil((c + 1) * zoom / 100). That is
// exactly the set of points that the point-to-pixel rule
//     column = trunc((x - left) * 100 / zoom) + first visible column
// maps to c, so what a point shows is what a click there paints, at every zoom, fractional ones
// and those below 100 (where a column may cover no screen pixel at all) included.
//
// Sizes are kept in 64 bits: a 32767-wide matrix at a zoom in the millions is more screen pixels
// than an int holds. What is handed out as a QRect or an int is limited to +-2^30.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVector>

#include <QtGlobal>

namespace bitloom {

class ViewLayout {
public:
    // Grid lines need at least this zoom, in percent.
    static constexpr double kGridMinZoom = 400.0;

    ViewLayout() = default;
    // zoom in percent, > 0. The scroll position is limited to 0 .. the largest one.
    ViewLayout(int matrixWidth, int matrixHeight, double zoom, QSize client, qint64 scrollX = 0,
               qint64 scrollY = 0);

    int matrixWidth() const noexcept { return x_.cells; }
    int matrixHeight() const noexcept { return y_.cells; }
    double zoom() const noexcept { return zoom_; }
    QSize clientSize() const noexcept { return QSize(x_.client, y_.client); }
    qint64 scrollX() const noexcept { return x_.scroll; }
    qint64 scrollY() const noexcept { return y_.scroll; }

    // The whole enlarged picture in screen pixels: ceil(matrix width * zoom / 100).
    qint64 fullWidth() const noexcept { return x_.full; }
    qint64 fullHeight() const noexcept { return y_.full; }
    // Largest scroll positions; 0 in a centred direction.
    qint64 maxScrollX() const noexcept { return x_.maxScroll; }
    qint64 maxScrollY() const noexcept { return y_.maxScroll; }
    bool scrolledX() const noexcept { return x_.maxScroll > 0; }
    bool scrolledY() const noexcept { return y_.maxScroll > 0; }

    int firstColumn() const noexcept { return x_.first; }
    int firstRow() const noexcept { return y_.first; }
    // Columns (rows) that show at least partly in the client area, from the first visible one.
    int visibleColumns() const noexcept { return x_.visible; }
    int visibleRows() const noexcept { return y_.visible; }
    // The drawn part of the picture: left and top edges, and the width (height) of the visible
    // columns (rows). A scrolled picture reaches past the client area's right or bottom edge.
    QRect pictureRect() const;

    // The matrix column under client x, not limited to the matrix.
    int columnAt(int x) const noexcept { return x_.cellAt(x, zoom_); }
    int rowAt(int y) const noexcept { return y_.cellAt(y, zoom_); }
    QPoint pixelAt(QPoint clientPoint) const noexcept {
        return QPoint(columnAt(clientPoint.x()), rowAt(clientPoint.y()));
    }

    // The screen pixels that show matrix pixel (column, row); empty when a zoom below 100 leaves it
    // no screen pixel. Not limited to the client area.
    QRect pixelRect(int column, int row) const;

    // Grid lines show while the flag is on, the zoom is at least 400 and the matrix is more than
    // one pixel wide or high.
    static bool gridShown(bool flag, double zoom, int matrixWidth, int matrixHeight) noexcept;
    bool gridShown(bool flag) const noexcept { return gridShown(flag, zoom_, x_.cells, y_.cells); }
    // Line i of the vertical grid lines, 0 .. visibleColumns(): left edge + i * drawn width /
    // visible columns, rounded to the nearest screen pixel. Likewise the horizontal ones.
    int verticalLine(int i) const noexcept { return x_.line(i); }
    int horizontalLine(int i) const noexcept { return y_.line(i); }
    // The indices of the lines that may touch client pixels first .. last (inclusive).
    QPair<int, int> verticalLinesWithin(int first, int last) const noexcept {
        return x_.linesWithin(first, last);
    }
    QPair<int, int> horizontalLinesWithin(int first, int last) const noexcept {
        return y_.linesWithin(first, last);
    }

    // The scroll position after a change to newZoom that keeps the pixel at the centre of the
    // client area at the centre: that column (rounded) * newZoom / 100 - half the client width,
    // cut to a whole screen pixel and limited to 0 .. the largest position at newZoom.
    QPair<qint64, qint64> scrollAfterZoom(double newZoom) const;
    // The layout after such a change.
    ViewLayout zoomed(double newZoom) const;

    // One wheel step: 8 % of the zoom, rounded, at least 1 (a double: there is no upper limit).
    static double wheelStep(double zoom) noexcept;

    // The keyboard's cell cursor moved by (dx, dy), kept within a matrix of width x height
    // ((0, 0) for an empty one). A cursor outside the matrix (after the matrix shrank) comes to
    // its nearest cell first.
    static QPoint movedCell(QPoint cell, int dx, int dy, int width, int height) noexcept;
    // The scroll position that shows cell (column, row) whole with the least movement: the
    // present one when it shows whole already; in a scrolled direction, the one that makes it the
    // first visible cell when it lies before the visible ones, the last whole one when after.
    QPair<qint64, qint64> scrollShowing(int column, int row) const;

private:
    // One direction of the layout.
    struct Axis {
        int cells = 0;  // matrix width or height
        int client = 0; // client width or height
        qint64 full = 0;
        qint64 maxScroll = 0;
        qint64 scroll = 0;
        int edge = 0;  // left or top edge of the drawn picture
        int first = 0; // first visible column or row
        int visible = 0;
        qint64 drawn = 0; // drawn width or height of the visible cells

        void lay(int cellCount, int clientSize, double zoom, qint64 scrollPosition);
        int cellAt(int screen, double zoom) const noexcept;
        qint64 cellStart(qint64 cellFromFirst, double zoom) const noexcept;
        int line(int i) const noexcept;
        QPair<int, int> linesWithin(int first, int last) const noexcept;
        qint64 scrollShowing(int cell, double zoom) const noexcept;
    };

    static qint64 scrollKeepingCentre(const Axis& axis, double oldZoom, double newZoom);

    double zoom_ = 100.0;
    Axis x_;
    Axis y_;
};

} // namespace bitloom
