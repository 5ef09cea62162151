#pragma once
// The matrix view: the matrix bitmap enlarged, centred or scrolled with the view's own scroll bars,
// with a pixel grid. It draws nothing by itself: it reports the mouse, and the window paints
// pixels into the bitmap and tells the view what changed. The wheel over the focused view zooms.
// The keyboard has a cell cursor of its own: it reports the keys that paint, as it does the mouse.
//
// The client area is the viewport; every position the view takes or reports is in its
// coordinates. The layout maths live in ViewLayout, the painting in ViewPainter.

#include "matrix/view/ViewLayout.h"

#include <QAbstractScrollArea>

namespace bitloom {

class MatrixBitmap;

class MatrixView : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit MatrixView(QWidget* parent = nullptr);

    // Not owned; shown until replaced, and may be changed in place (then call updateImage or
    // updatePixel). Null shows the background only.
    void setBitmap(MatrixBitmap* bitmap);
    MatrixBitmap* bitmap() const { return bitmap_; }

    // Percent: 600 shows a matrix pixel as 6 x 6 screen pixels. A zoom of 0 or less is ignored,
    // the present one changes nothing; any other keeps the pixel at the centre of the client area
    // there and repaints. There is no upper limit. 100 at construction.
    double zoom() const { return zoom_; }
    void setZoom(double percent);

    // The grid flag; lines show only as ViewLayout::gridShown allows. Off at construction.
    bool gridVisible() const { return gridVisible_; }
    void setGridVisible(bool on);

    // The matrix column and row under a client point, not limited to the matrix.
    QPoint pixelAt(const QPoint& clientPoint) const;

    // The matrix changed as a whole (size or pixels): lay out again and repaint.
    void updateImage();
    // One pixel changed: repaint its own square, with the grid over it.
    void updatePixel(int x, int y);

    // The modifier keys of the last mouse event (Shift constrains the drawing tools).
    Qt::KeyboardModifiers modifiers() const { return modifiers_; }
    // The selection's rectangle in matrix pixels, drawn as a dashed frame; empty for none.
    void setSelection(const QRect& pixels);
    QRect selection() const { return selection_; }

    // A picture laid lightly under the matrix (the frame before, while drawing); null for none.
    // Not owned; repaints.
    void setOnionSkin(const MatrixBitmap* previous);
    const MatrixBitmap* onionSkin() const { return onionSkin_; }

    // The layout as it stands: sizes, scroll position, zoom.
    ViewLayout viewLayout() const;

    // The cell cursor: the matrix pixel the keyboard works on. The arrow keys move it (Home and End
    // to the row's ends, Ctrl+Home and Ctrl+End to the corners), scrolling it into view, and a
    // click puts it on the cell clicked; Space
    // asks for ink there, Shift+Space for background (cellKeyPressed). It shows as a frame while
    // the view has the focus, and a screen reader reads its cell and what the cell holds in the
    // view's accessible description. Kept within the matrix.
    QPoint cursorCell() const;
    void setCursorCell(QPoint cell);
    // The description a screen reader reads for the cursor's cell.
    QString cursorDescription() const;

signals:
    // A press (a double click counts as a press) of a mouse button over the client area.
    void mousePressed(Qt::MouseButton button, const QPoint& clientPos);
    // The pointer moved over the client area, with or without a button held.
    void mouseMoved(const QPoint& clientPos);
    void mouseReleased(Qt::MouseButton button, const QPoint& clientPos);
    // The cell cursor moved to cell.
    void cursorMoved(const QPoint& cell);
    // Space (ink) or Shift+Space (background) pressed on the cursor's cell.
    void cellKeyPressed(const QPoint& cell, bool ink);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The scroll bars mirror scrollX_/scrollY_; a picture too wide for an int of screen pixels
    // (a huge zoom) moves the bars in coarser units.
    void updateScrollBars();
    void readScrollBars();
    void moveCursorTo(QPoint cell);
    void updateCursor(); // repaints its frame, tells a screen reader

    MatrixBitmap* bitmap_ = nullptr;
    const MatrixBitmap* onionSkin_ = nullptr;
    double zoom_ = 100.0;
    bool gridVisible_ = false;
    qint64 scrollX_ = 0;
    qint64 scrollY_ = 0;
    qint64 unitX_ = 1;
    qint64 unitY_ = 1;
    bool settingBars_ = false;
    Qt::KeyboardModifiers modifiers_;
    QRect selection_;
    QPoint cursor_;
};

} // namespace bitloom
