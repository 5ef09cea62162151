/*
 * Paints one rectangle of the matrix view's client area. paintMatrixView fills the background
 * outside the visible picture, draws the shadow rings, renders the covered matrix pixels into an
 * RGB32 image, tints onion-skin pixels when a previous frame is given, and lays the grid on top.
 * renderMatrixArea and addOnionSkin both map screen pixels to matrix cells through cellsAlong,
 * which looks up each column and row of the area once, so the work follows the area rather than
 * the matrix. The drawing order matters: the image covers what the shadow rings put inside the
 * picture, and the grid comes last so it stays visible over the pixels.
 */
#include "matrix/view/ViewPainter.h"

#include "matrix/MatrixBitmap.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cstring>
#include <vector>

namespace bitloom {

namespace {

// The shadow: rings of falling darkness around the picture, moved a little down and right.
constexpr int kShadowSize = 7;
constexpr int kShadowOffset = 2;
// The innermost ring's alpha; outer rings fade quadratically from it (see paintShadow).
constexpr int kShadowAlpha = 110;

// The result is always opaque, since qRgb sets alpha to 255.
QRgb toQRgb(Color c) {
    return qRgb(red(c), green(c), blue(c));
}

// The matrix column (row) shown at each screen pixel from start on, limited to 0 .. count - 1
// (it is inside already when the area lies inside the picture).
std::vector<int> cellsAlong(int start, int length, int count, int (ViewLayout::*cellAt)(int) const noexcept,
                            const ViewLayout& layout) {
    // A negative length gives an empty vector and no loop pass, rather than a conversion of a
    // negative size.
    std::vector<int> cells(std::size_t(std::max(0, length)));
    for (int i = 0; i < length; ++i)
        cells[std::size_t(i)] = std::clamp((layout.*cellAt)(start + i), 0, count - 1);
    return cells;
}

// Draws kShadowSize one-pixel outlines, each shifted by kShadowOffset and grown by k pixels on
// every side; the margin covers that offset plus the widest ring, so rings that reach into the
// client area are kept.
void paintShadow(QPainter& painter, const QRect& picture, const QRect& client) {
    // Only the part near the client area matters; a huge scrolled picture is cut down first so
    // that the rings' coordinates stay small.
    const int margin = kShadowSize + kShadowOffset + 1;
    const QRect near = picture & client.adjusted(-margin, -margin, margin, margin);
    if (near.isEmpty())
        return;
    // Without a brush drawRect only strokes the outline, so a ring never fills the picture area.
    painter.setBrush(Qt::NoBrush);
    for (int k = 0; k < kShadowSize; ++k) {
        // Integer maths, innermost ring darkest: k = 0 gives 110 * 49 / 49 = 110, k = 3 gives 110
        // * 16 / 49 = 35, k = 6 gives 110 * 1 / 49 = 2.
        const int alpha = kShadowAlpha * (kShadowSize - k) * (kShadowSize - k) / (kShadowSize * kShadowSize);
        painter.setPen(QColor(0, 0, 0, alpha));
        painter.drawRect(near.translated(kShadowOffset, kShadowOffset).adjusted(-k, -k, k, k));
    }
}

void paintGrid(QPainter& painter, const ViewLayout& layout, const QRect& area) {
    const QColor pen = gridColor();
    const int top = layout.horizontalLine(0);
    const int bottom = layout.horizontalLine(layout.visibleRows());
    const int left = layout.verticalLine(0);
    const int right = layout.verticalLine(layout.visibleColumns());
    // The box spanned by the visible grid lines, cut to area; each line is drawn across this box's
    // full width or height.
    const QRect across = QRect(QPoint(left, top), QPoint(right, bottom)) & area;
    if (across.isEmpty())
        return;
    const auto [c0, c1] = layout.verticalLinesWithin(area.left(), area.right());
    for (int i = c0; i <= c1; ++i) {
        const int x = layout.verticalLine(i);
        // Each position is checked against area again, so no line is filled outside it, whatever
        // index range the layout returns.
        if (x >= area.left() && x <= area.right())
            painter.fillRect(QRect(x, across.top(), 1, across.height()), pen);
    }
    const auto [r0, r1] = layout.horizontalLinesWithin(area.top(), area.bottom());
    for (int i = r0; i <= r1; ++i) {
        const int y = layout.horizontalLine(i);
        if (y >= area.top() && y <= area.bottom())
            painter.fillRect(QRect(across.left(), y, across.width(), 1), pen);
    }
}

} // namespace

QImage renderMatrixArea(const MatrixBitmap& bitmap, const ViewLayout& layout, const QRect& area) {
    // The constructor leaves the pixels unset; every pixel below is written, either from the
    // bitmap or by copying the scanline above.
    QImage image(area.size(), QImage::Format_RGB32);
    if (area.isEmpty())
        return image;
    const std::vector<int> columns =
        cellsAlong(area.left(), area.width(), bitmap.Width(), &ViewLayout::columnAt, layout);
    const std::vector<int> rows =
        cellsAlong(area.top(), area.height(), bitmap.Height(), &ViewLayout::rowAt, layout);
    const int width = area.width();
    // One scanline's pixel bytes for the row copies: a width of 300 gives 1200.
    const std::size_t lineBytes = std::size_t(width) * sizeof(QRgb);

    // One-bit plane: a set bit shows planeColor(1), a clear bit planeColor(0).
    if (bitmap.isPlane()) {
        const QRgb colours[2] = {toQRgb(bitmap.planeColor(0)), toQRgb(bitmap.planeColor(1))};
        std::vector<int> byteOf(columns.size());
        std::vector<int> shiftOf(columns.size());
        // Byte and bit of each column are worked out once, most significant bit first: column 10
        // reads byte 1 at shift 7 - 2 = 5.
        for (std::size_t i = 0; i < columns.size(); ++i) {
            byteOf[i] = columns[i] >> 3;
            shiftOf[i] = 7 - (columns[i] & 7);
        }
        for (int j = 0; j < area.height(); ++j) {
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(j));
            // Enlarged rows repeat: copy the line above instead of reading the plane again.
            if (j > 0 && rows[std::size_t(j)] == rows[std::size_t(j) - 1]) {
                std::memcpy(out, image.constScanLine(j - 1), lineBytes);
                continue;
            }
            const std::uint8_t* bits = bitmap.planeRow(rows[std::size_t(j)]);
            for (int i = 0; i < width; ++i)
                out[i] = colours[(bits[byteOf[std::size_t(i)]] >> shiftOf[std::size_t(i)]) & 1];
        }
        return image;
    }

    // Other bitmaps go through GetPixel for each screen pixel, with the same reuse of repeated
    // rows.
    for (int j = 0; j < area.height(); ++j) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(j));
        if (j > 0 && rows[std::size_t(j)] == rows[std::size_t(j) - 1]) {
            std::memcpy(out, image.constScanLine(j - 1), lineBytes);
            continue;
        }
        const int row = rows[std::size_t(j)];
        for (int i = 0; i < width; ++i)
            out[i] = toQRgb(bitmap.GetPixel(columns[std::size_t(i)], row));
    }
    return image;
}

void addOnionSkin(QImage& image, const MatrixBitmap& bitmap, const MatrixBitmap& previous,
                  const ViewLayout& layout, const QRect& area) {
    // An empty area or a previous frame of another size leaves image untouched.
    if (area.isEmpty() || previous.Width() != bitmap.Width() || previous.Height() != bitmap.Height())
        return;
    const std::vector<int> columns =
        cellsAlong(area.left(), area.width(), bitmap.Width(), &ViewLayout::columnAt, layout);
    const std::vector<int> rows =
        cellsAlong(area.top(), area.height(), bitmap.Height(), &ViewLayout::rowAt, layout);
    const QRgb tint = onionSkinColor().rgb();
    // Both bounds keep reads and writes inside image as well as inside the column and row tables.
    for (int j = 0; j < area.height() && j < image.height(); ++j) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(j));
        const int row = rows[std::size_t(j)];
        for (int i = 0; i < area.width() && i < image.width(); ++i) {
            const int column = columns[std::size_t(i)];
            // Ink as editing tells it, so that Generate's 16-colour form, whose background is
            // no longer the one-bit white, shows the skin too.
            if (!bitmap.isInk(column, row) && previous.isInk(column, row))
                out[i] = tint;
        }
    }
}

void paintMatrixView(QPainter& painter, const MatrixBitmap* bitmap, const ViewLayout& layout, bool gridFlag,
                     const QRect& area, const MatrixBitmap* onionSkin) {
    const QRect client(QPoint(0, 0), layout.clientSize());
    const QRect picture = layout.pictureRect();
    // The part of area that the picture covers within the client; a null bitmap leaves it empty,
    // so all of area gets the background.
    const QRect shown = bitmap ? picture & area & client : QRect();
    // The background only where the picture does not cover it: a scrolled picture covers all.
    for (const QRect& rest : QRegion(area).subtracted(QRegion(shown)))
        painter.fillRect(rest, viewBackgroundColor());
    if (!bitmap)
        return;
    // The shadow goes before the image, so ring pixels that fall inside the picture are painted
    // over.
    paintShadow(painter, picture, client);
    if (!shown.isEmpty()) {
        QImage image = renderMatrixArea(*bitmap, layout, shown);
        if (onionSkin)
            addOnionSkin(image, *bitmap, *onionSkin, layout, shown);
        painter.drawImage(shown.topLeft(), image);
    }
    // The grid is drawn last, over the pixels, and only inside the client.
    if (layout.gridShown(gridFlag))
        paintGrid(painter, layout, area & client);
}

void paintSelectionFrame(QPainter& painter, const ViewLayout& layout, const QRect& selection) {
    // The frame runs from the first cell's top-left to one pixel before the top-left of the cell
    // past the bottom-right corner.
    const QPoint topLeft = layout.pixelRect(selection.left(), selection.top()).topLeft();
    const QPoint end = layout.pixelRect(selection.right() + 1, selection.bottom() + 1).topLeft();
    // A one-pixel pen strokes one pixel beyond a QRect's size, hence the - 1: cells 8 pixels wide,
    // two columns from x 0, give end 16, width 15, and an outline over x 0 to 15. The max keeps
    // the size at 0 or more.
    const QRect frame(topLeft,
                      QSize(std::max(1, end.x() - topLeft.x()) - 1, std::max(1, end.y() - topLeft.y()) - 1));
    painter.save();
    painter.setBrush(Qt::NoBrush);
    // A solid white outline under a dashed black one: the gaps between dashes show white.
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(frame);
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.drawRect(frame);
    painter.restore();
}

void paintCellCursor(QPainter& painter, const ViewLayout& layout, QPoint cell) {
    QRect square = layout.pixelRect(cell.x(), cell.y());
    // A cell too small for a frame inside it gets one around it, in the pixel the repaint of a
    // cell covers beside it.
    if (square.width() < 4 || square.height() < 4)
        square.adjust(-1, -1, 1, 1);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 140, 0), 1));
    // Shrunk by one because a one-pixel pen strokes one pixel past the rectangle's size, which
    // keeps the orange outline on the square's edge pixels.
    painter.drawRect(square.adjusted(0, 0, -1, -1));
    // Checked on the possibly widened square: a 3-pixel cell grows to 5 and gets the inner white
    // frame, a 1-pixel cell grows to 3 and does not.
    if (square.width() >= 4 && square.height() >= 4) {
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRect(square.adjusted(1, 1, -2, -2));
    }
    painter.restore();
}

} // namespace bitloom
