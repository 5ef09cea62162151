#pragma once
// The height of a line of text as Windows measures it for a TrueType or OpenType face.
//
// Windows sizes a line by the face's "Windows" metrics, usWinAscent and usWinDescent of its OS/2
// table, which the face's maker sets to take in every glyph, accents included. Qt takes the
// typographic metrics instead where a face asks for them (USE_TYPO_METRICS), and those are
// often smaller: Wine's Tahoma at 13 pixels is 10 + 3 by them and 13 + 3 by the Windows ones,
// so accents stood above the line and text sat higher than the matrix was made for.

#include <QByteArray>
#include <QFont>

#include <optional>

namespace bitloom {

struct LineMetrics {
    int ascent = 0;  // pixels from the top of the line to the baseline
    int descent = 0; // pixels from the baseline to the bottom of the line
    int height() const noexcept { return ascent + descent; }
    bool operator==(const LineMetrics& other) const noexcept {
        return ascent == other.ascent && descent == other.descent;
    }
};

// The line of a face at `pixelsPerEm` from the raw bytes of its "head", "hhea" and "OS/2"
// tables (big-endian, as they stand in the font file).
//
// The ascent is usWinAscent and the descent usWinDescent, each scaled by pixelsPerEm /
// unitsPerEm and rounded to the nearest whole pixel on its own, halves up: GDI's text metrics
// scale the font units by a fixed-point factor and round the result to whole pixels, never up
// as FreeType's size metrics do (Tahoma at 13 pixels: 2049 x 13 / 2048 = 13.01 gives 13, and
// 423 x 13 / 2048 = 2.69 gives 3, a 16-pixel line). A face whose usWinAscent and usWinDescent
// are both 0, or whose OS/2 table is too short to hold them, is measured by the ascender and
// descender of its hhea table. A VDMX table, whose per-size heights may differ by a pixel, is
// not read. Empty when the tables are missing or give no line of at least one pixel.
std::optional<LineMetrics> windowsLineMetrics(const QByteArray& head, const QByteArray& hhea,
                                              const QByteArray& os2, int pixelsPerEm);

// The line of `font` as it renders: windowsLineMetrics of the face Qt picks for it, or Qt's
// own ascent and descent when that face carries no usable tables (bitmap and Type 1 faces).
LineMetrics lineMetrics(const QFont& font);

} // namespace bitloom
