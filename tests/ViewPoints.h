#pragma once
// Where a window test points the mouse to reach a pixel of the matrix view.

#include "matrix/view/MatrixView.h"

#include <QPoint>
#include <QtGlobal>

namespace testsupport {

// The client point at the centre of matrix pixel (x, y), found as a user would find it: by
// looking at the view, whatever its zoom and scroll.
inline QPoint pointOfPixel(const bitloom::MatrixView* view, int x, int y) {
    for (int cx = 0; cx < view->viewport()->width(); ++cx)
        for (int cy = 0; cy < view->viewport()->height(); ++cy)
            if (view->pixelAt(QPoint(cx, cy)) == QPoint(x, y)) {
                const int half = int(view->zoom() / 200);
                return QPoint(cx + half, cy + half);
            }
    qFatal("pixel %d,%d is not on the view", x, y);
}

} // namespace testsupport
