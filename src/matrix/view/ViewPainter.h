#pragma once
// Painting the matrix view: the background with the picture's shadow, the matrix pixels and the
// grid, for one rectangle of the client area. Qt Gui only; the widget calls it from its paint
// event, and its cost follows the rectangle, never the size of the matrix.

#include "matrix/view/ViewLayout.h"

#include <QColor>
#include <QImage>
#include <QRect>

class QPainter;

namespace bitloom {

class MatrixBitmap;

// The view's background around the picture, (42, 42, 42).
inline QColor viewBackgroundColor() {
    return QColor(42, 42, 42);
}
// The grid pen, (128, 128, 128), one pixel, opaque.
inline QColor gridColor() {
    return QColor(128, 128, 128);
}

// The matrix pixels that fall in area (client coordinates, inside the picture rect): one screen
// pixel shows the matrix pixel that layout.pixelAt gives for it, sharp, without smoothing. The
// image has area's size.
QImage renderMatrixArea(const MatrixBitmap& bitmap, const ViewLayout& layout, const QRect& area);

// The onion skin's colour: a light blue, where the frame before has ink and this one has none.
inline QColor onionSkinColor() {
    return QColor(170, 200, 255);
}
// Lays the frame before (previous) lightly under the matrix pixels of image, which
// renderMatrixArea made for area: every screen pixel whose matrix pixel is background in bitmap
// and ink in previous (MatrixBitmap::isInk) takes onionSkinColor. Pictures of another size than bitmap add
// nothing.
void addOnionSkin(QImage& image, const MatrixBitmap& bitmap, const MatrixBitmap& previous,
                  const ViewLayout& layout, const QRect& area);

// Everything the view shows in area: background, shadow, pixels, and the grid when showGrid and
// the grid rule allow it. bitmap may be null: background only.
void paintMatrixView(QPainter& painter, const MatrixBitmap* bitmap, const ViewLayout& layout, bool gridFlag,
                     const QRect& area, const MatrixBitmap* onionSkin = nullptr);

// The selection's frame around the matrix pixels of selection: a dashed line, black over white,
// along its outer edges.
void paintSelectionFrame(QPainter& painter, const ViewLayout& layout, const QRect& selection);
// The keyboard's cell cursor: a frame around the cell, in two tones so that it shows on ink and on
// background alike.
void paintCellCursor(QPainter& painter, const ViewLayout& layout, QPoint cell);

} // namespace bitloom
