#pragma once
// The scan of a picture into lines of packed bytes, eight positions to a byte, in a layout
// (Layout.h): a line is a row, a column or a page, as layoutGeometry counts them.
//
// Classic rows: byte i of row y holds x = 8i .. 8i+7, the leftmost in bit 7. Classic columns: the
// bytes of column x come bottom group first; row y lands in byte N-1-(y div 8) at bit (y mod 8).
// A position is ink (bit 1) when its colour differs from the background colour. In the classic
// layouts positions beyond the right or bottom edge are ink and Invert complements every packed
// byte; in every other layout they are 0 and Invert complements the picture's bits only.

#include "Layout.h"
#include "matrix/Color.h"

#include <cstdint>
#include <vector>

namespace bitloom {

class MatrixBitmap;

class LineScanner {
public:
    // A scan mode other than Rows and Columns gives no lines.
    LineScanner(const MatrixBitmap& bitmap, const Layout& layout, Color backColor, bool invert);

    long long lineCount() const noexcept { return lines_; }
    int bytesPerLine() const noexcept { return bytesPerLine_; }
    // Packs line `line` into out[0 .. bytesPerLine). Lines are cheapest read in order.
    void packLine(long long line, std::uint8_t* out);

    // Bytes per line for a side of `pixels` positions: pixels div 8, plus 1 for a remainder.
    static int bytesFor(int pixels) noexcept { return pixels / 8 + (pixels % 8 != 0 ? 1 : 0); }

private:
    // Each packs without Invert for the other layouts (invertMask_ is 0 for them).
    void packRow(int y, std::uint8_t* out) const;
    void packColumn(int x, std::uint8_t* out);
    void packPage(int page, std::uint8_t* out) const;
    void packRowFast(int y, std::uint8_t* out) const;
    void packColumnBlock(int block);
    // Rows 8 page .. 8 page + 7 at column x, row 8 page + j in bit j; rows past the edge 0.
    std::uint8_t pageByte(int page, int x) const noexcept;
    bool ink(int x, int y) const noexcept;
    // The other layouts: padding cleared, Invert applied to the picture's bits, bits reversed
    // where the layout's order is the other one of the natural form packed above.
    void finish(long long line, std::uint8_t* out) const;

    const MatrixBitmap& bitmap_;
    Layout layout_;
    Color backColor_;
    std::uint8_t invertMask_;    // classic layouts
    std::uint8_t pictureInvert_; // the other layouts
    bool reverse_ = false;       // the natural form's bits run the other way
    long long lines_ = 0;
    int bytesPerLine_ = 0;
    bool fast_ = false;
    std::uint8_t inkForOne_ = 0;  // 0xFF when plane bit 1 is ink
    std::uint8_t inkForZero_ = 0; // 0xFF when plane bit 0 is ink
    // Columns: the eight lines of one byte column, computed together.
    int cachedBlock_ = -1;
    std::vector<std::uint8_t> block_;
};

} // namespace bitloom
