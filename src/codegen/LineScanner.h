#pragma once
// The scan of a picture into lines of packed bytes, eight positions to a byte.
//
// Rows: byte i of row y holds x = 8i .. 8i+7, the leftmost in bit 7. Columns: the bytes of
// column x come bottom group first; row y lands in byte N-1-(y div 8) at bit (y mod 8).
// A position is ink (bit 1) when its colour differs from the background colour; positions
// beyond the right or bottom edge are always ink. Invert complements every packed byte.

#include "Modes.h"
#include "matrix/Color.h"

#include <cstdint>
#include <vector>

namespace bitloom {

class MatrixBitmap;

class LineScanner {
public:
    // A scan mode other than Rows and Columns gives no lines.
    LineScanner(const MatrixBitmap& bitmap, ScanMode scanMode, Color backColor, bool invert);

    long long lineCount() const noexcept { return lines_; }
    int bytesPerLine() const noexcept { return bytesPerLine_; }
    // Packs line `line` into out[0 .. bytesPerLine). Lines are cheapest read in order.
    void packLine(long long line, std::uint8_t* out);

    // Bytes per line for a side of `pixels` positions: pixels div 8, plus 1 for a remainder.
    static int bytesFor(int pixels) noexcept { return pixels / 8 + (pixels % 8 != 0 ? 1 : 0); }

private:
    void packRowFast(int y, std::uint8_t* out) const;
    void packColumnBlock(int block);
    bool ink(int x, int y) const noexcept;

    const MatrixBitmap& bitmap_;
    ScanMode scanMode_;
    Color backColor_;
    std::uint8_t invertMask_;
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
