#pragma once
// The drawing tools' geometry on the matrix: lines, rectangles, ellipses, the flood fill, and
// the constraints the Shift key puts on them. Each paints ink (true) or background, cuts what
// falls outside the picture, and leaves every other pixel as it is.

#include "matrix/MatrixBitmap.h"

#include <QPoint>
#include <QRect>

namespace bitloom {

// The rectangle spanned by two corners, both included, whichever way round they are given.
QRect spannedRect(QPoint a, QPoint b);

// Bresenham's line from a to b, both ends included.
void drawLine(MatrixBitmap& matrix, QPoint a, QPoint b, bool ink);
// The rectangle with corners a and b: its outline, or filled.
void drawRectangle(MatrixBitmap& matrix, QPoint a, QPoint b, bool filled, bool ink);
// The ellipse inscribed in the rectangle with corners a and b, its outline.
void drawEllipse(MatrixBitmap& matrix, QPoint a, QPoint b, bool ink);
// Paints the 4-connected area of pixels like the one at seed (ink or background) with ink or
// background. Returns the rectangle of the pixels painted, empty when none was (the seed
// outside the picture or already of that kind).
QRect floodFill(MatrixBitmap& matrix, QPoint seed, bool ink);

// Shift with the line tool: b moved so that the line from a is horizontal, vertical or at 45
// degrees, whichever is nearest.
QPoint constrainLine(QPoint a, QPoint b);
// Shift with the rectangle and ellipse tools: b moved so that the shape is a square, as large
// as the larger side.
QPoint constrainSquare(QPoint a, QPoint b);

} // namespace bitloom
