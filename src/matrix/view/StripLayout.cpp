/*
 * Turns frame counts, a thumbnail width, the strip's width and a scroll offset into positions, and
 * samples a frame down into a thumbnail. Every cell takes cellWidth plus kGap, with one gap before
 * the first, so cell i's left edge is kGap + i * (cell + kGap) - scroll. Sums are widened to long
 * long and clamped back to int.
 */
#include "StripLayout.h"

#include "matrix/MatrixBitmap.h"

#include <algorithm>

namespace bitloom {

StripLayout::StripLayout(int count, int cellWidth, int viewWidth, int scroll)
    : count_(std::max(count, 0))
    , cell_(std::max(cellWidth, 1))
    , view_(std::max(viewWidth, 0))
    , scroll_(0) {
    // Set after the others because maxScroll reads count_, cell_ and view_.
    scroll_ = std::clamp(scroll, 0, maxScroll());
}

int StripLayout::cellWidthFor(int frameWidth, int frameHeight, int thumbHeight) noexcept {
    if (frameWidth <= 0 || frameHeight <= 0 || thumbHeight <= 0)
        return kMinCellWidth;
    const long long width =
        (static_cast<long long>(frameWidth) * thumbHeight + frameHeight / 2) / frameHeight;
    return int(std::clamp<long long>(width, kMinCellWidth, kMaxCellWidth));
}

long long StripLayout::contentWidth() const noexcept {
    return kGap + static_cast<long long>(count_) * (cell_ + kGap);
}

int StripLayout::maxScroll() const noexcept {
    return int(std::clamp<long long>(contentWidth() - view_, 0, 0x7fffffff));
}

long long StripLayout::cellLeft(int index) const noexcept {
    return kGap + static_cast<long long>(index) * (cell_ + kGap) - scroll_;
}

int StripLayout::firstVisible() const noexcept {
    if (count_ == 0 || view_ == 0)
        return -1;
    // The first cell whose right edge is past the strip's left edge.
    const long long before = static_cast<long long>(scroll_) - kGap - cell_;
    // With cell 20, gap 6 and scroll 30: before = 4, so the first is cell 1, whose left edge is at
    // 2, while cell 0 ends at -4.
    const long long first = before < 0 ? 0 : before / (cell_ + kGap) + 1;
    const int index = int(std::clamp<long long>(first, 0, count_ - 1));
    // A scroll past the last cell leaves nothing in view.
    return cellLeft(index) < view_ ? index : -1;
}

int StripLayout::lastVisible() const noexcept {
    const int first = firstVisible();
    if (first < 0)
        return -1;
    const long long last = (static_cast<long long>(scroll_) + view_ - 1 - kGap) / (cell_ + kGap);
    return int(std::clamp<long long>(last, first, count_ - 1));
}

int StripLayout::indexAt(int x) const noexcept {
    const long long at = static_cast<long long>(x) + scroll_ - kGap;
    if (at < 0)
        return -1;
    const long long index = at / (cell_ + kGap);
    // A remainder of cell_ or more lies in the gap after the cell.
    if (index >= count_ || at % (cell_ + kGap) >= cell_)
        return -1;
    return int(index);
}

int StripLayout::dropSlot(int x) const noexcept {
    // Slot s lies in the gap before cell s; a point goes to the nearer edge of its cell.
    const long long at = static_cast<long long>(x) + scroll_ - kGap / 2;
    // With cell 20 and gap 6, x = 15 gives slot 0 and x = 16 gives slot 1: the cell's midpoint
    // splits the slots.
    const long long slot = (at + (cell_ + kGap) / 2) / (cell_ + kGap);
    return int(std::clamp<long long>(at < 0 ? 0 : slot, 0, count_));
}

int StripLayout::moveTarget(int from, int slot) noexcept {
    // Taking the frame out shifts later slots down one: from 1 to slot 3 ends at 2.
    return slot > from ? slot - 1 : slot;
}

int StripLayout::scrollToShow(int index) const noexcept {
    if (index < 0 || index >= count_)
        return scroll_;
    const long long left = kGap + static_cast<long long>(index) * (cell_ + kGap);
    long long scroll = scroll_;
    // A gap is kept visible on whichever side the cell is brought in from.
    if (left - kGap < scroll)
        scroll = left - kGap;
    else if (left + cell_ + kGap > scroll + view_)
        scroll = left + cell_ + kGap - view_;
    return int(std::clamp<long long>(scroll, 0, maxScroll()));
}

QImage frameThumbnail(const MatrixBitmap& frame, QSize size) {
    // At least 1 x 1, so the divisions below never divide by zero.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    const int w = image.width(), h = image.height();
    for (int y = 0; y < h; ++y) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        // (2y + 1) / 2h is the pixel centre: h = 4 over 8 frame rows samples rows 1, 3, 5, 7.
        const int fy = int((static_cast<long long>(y) * 2 + 1) * frame.Height() / (2LL * h));
        for (int x = 0; x < w; ++x) {
            const int fx = int((static_cast<long long>(x) * 2 + 1) * frame.Width() / (2LL * w));
            const Color c = frame.GetPixel(fx, fy);
            out[x] = qRgb(red(c), green(c), blue(c));
        }
    }
    return image;
}

} // namespace bitloom
