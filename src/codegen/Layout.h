#pragma once
// How the pixels of the matrix become bytes, as one value: the scan (rows or columns), the bit
// order, and whether bytes hold vertical pages. Eight pixels make a byte; ink is bit 1.
//
//   scan     pages  bytes                                                   a pixel's byte (MSB first)
//   Rows     no     row by row, 8 pixels across a byte                      bit 7 - x % 8
//   Columns  no     column by column, bottom 8-row group of a column first  bit y % 8
//   Rows     yes    page by page (8 rows), column by column inside a page   bit 7 - y % 8
//   Columns  yes    column by column, top page first inside a column        bit 7 - y % 8
//
// LSB first reverses the bits of every byte: rows LSB first hold the leftmost pixel in bit 0
// (XBM), vertical pages LSB first the top pixel in bit 0 (SSD1306 and its kind).
//
// The two classic layouts, rows and columns MSB first without pages, are what Bitloom has always
// written: positions past the right or bottom edge are ink, and Invert complements whole bytes.
// Every other layout writes those positions as 0 (unlit) and Invert leaves them 0, so that a
// controller fed whole pages shows nothing below the picture, and a library that draws whole
// bytes nothing right of it. Rows MSB first with an unlit edge is the classic rows layout as
// Adafruit GFX and u8g2 draw it.

#include "Modes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bitloom {

enum class BitOrder : std::uint8_t { MsbFirst = 0, LsbFirst = 1 };

struct Layout {
    ScanMode scan = ScanMode::Rows;
    BitOrder bitOrder = BitOrder::MsbFirst;
    bool pages = false;
    // Positions past the edge are 0 in a layout that would otherwise be classic.
    bool unlitEdge = false;

    friend constexpr bool operator==(const Layout& a, const Layout& b) noexcept {
        return a.scan == b.scan && a.bitOrder == b.bitOrder && a.pages == b.pages &&
               a.unlitEdge == b.unlitEdge;
    }
    friend constexpr bool operator!=(const Layout& a, const Layout& b) noexcept { return !(a == b); }

    // One of the two layouts of the Rows and Columns scan modes.
    constexpr bool isClassic() const noexcept {
        return !pages && bitOrder == BitOrder::MsbFirst && !unlitEdge;
    }
    static constexpr Layout classic(ScanMode scan) noexcept {
        return Layout{scan, BitOrder::MsbFirst, false};
    }

    // The code file's scan mode byte: bit 0 columns, bit 1 pages, bit 2 LSB first, and 8 for rows
    // MSB first with an unlit edge. The classic layouts keep the scan mode's own values, 0 and 1.
    std::uint8_t code() const noexcept;
    // The layout of a scan mode byte; false for a byte no layout writes (bits above 2, or a scan
    // mode the generator doesn't scan).
    static bool fromCode(std::uint8_t code, Layout& layout) noexcept;
};

// All nine layouts: the classic two first, then rows and columns LSB first, then the page layouts,
// then rows MSB first with an unlit edge.
const std::vector<Layout>& everyLayout();

// Where a picture's bytes go: lines of bytes as the array text writes them, one line a row,
// a column or a page.
struct LayoutGeometry {
    long long lines = 0;
    int bytesPerLine = 0;
    long long byteCount() const noexcept { return lines * bytesPerLine; }
};
LayoutGeometry layoutGeometry(int width, int height, const Layout& layout) noexcept;

// The byte (counted from the first byte of the picture) and the bit (0 = least significant) that
// hold pixel (x, y) of a width x height picture.
struct BitPosition {
    long long byte = 0;
    int bit = 0;
};
BitPosition bitPosition(int x, int y, int width, int height, const Layout& layout) noexcept;

// A named layout for a family of displays or libraries.
struct LayoutPreset {
    const char* name;  // bitloom-cli's --layout value
    const char* title; // one line: the layout and what it is for
    Layout layout;
};

// In the order the window lists them: the two classic layouts first.
const std::vector<LayoutPreset>& layoutPresets();
// The preset of that name (ASCII letters compared without case), or null.
const LayoutPreset* findLayoutPreset(std::string_view name);

// The layout in words, as the header comment names it: the title of the first preset that has
// it (the classic ones included), else "Rows, LSB first", "Vertical pages by columns, MSB first", ...
std::string layoutTitle(const Layout& layout);
// The layout a title names: a preset's title or the words layoutTitle makes for a layout without
// a preset. False when the text names none.
bool layoutFromTitle(std::string_view title, Layout& layout);

} // namespace bitloom
