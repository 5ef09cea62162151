#pragma once
// The frame strip's geometry: a row of frame thumbnails of one width with gaps between them,
// scrolled sideways. Which thumbnails are in view, which one a point falls on, where a dragged
// frame would land. Plain maths: the strip widget asks, it never works these out itself.

#include <QImage>
#include <QRect>
#include <QSize>

namespace bitloom {

class MatrixBitmap;

class StripLayout {
public:
    static constexpr int kGap = 6;
    static constexpr int kMinCellWidth = 16;
    static constexpr int kMaxCellWidth = 160;

    // count frames, each cellWidth wide, in a strip viewWidth wide scrolled by scroll pixels
    // (kept within 0..maxScroll()).
    StripLayout(int count, int cellWidth, int viewWidth, int scroll);

    // The thumbnail width of a frame of width x height shown height pixels high, within the
    // limits above.
    static int cellWidthFor(int frameWidth, int frameHeight, int thumbHeight) noexcept;

    int count() const noexcept { return count_; }
    int cellWidth() const noexcept { return cell_; }
    int scroll() const noexcept { return scroll_; }
    long long contentWidth() const noexcept;
    int maxScroll() const noexcept;
    // The first and last frame at least partly in view; -1 for both when none is.
    int firstVisible() const noexcept;
    int lastVisible() const noexcept;
    // The left edge of frame index in the strip's coordinates.
    long long cellLeft(int index) const noexcept;
    // The frame under x, or -1 in a gap or past the ends.
    int indexAt(int x) const noexcept;
    // The place between frames (0..count) nearest x: where a dropped frame goes in.
    int dropSlot(int x) const noexcept;
    // The index a frame taken from `from` ends at when dropped at slot (as Animation::move takes it).
    static int moveTarget(int from, int slot) noexcept;
    // The scroll that brings frame index wholly into view, moving as little as it can.
    int scrollToShow(int index) const noexcept;

private:
    int count_;
    int cell_;
    int view_;
    int scroll_;
};

// A small picture of the frame, size pixels big: each of its pixels the frame pixel under its
// centre. Ink black, background white, as the view shows a fresh matrix.
QImage frameThumbnail(const MatrixBitmap& frame, QSize size);

} // namespace bitloom
