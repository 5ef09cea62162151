#pragma once
// The typeface of the code views and the hex view: "Courier New" with a character height of 13
// pixels, or the closest fixed-pitch face installed when Courier New is not. fontconfig maps the
// name to a metric-compatible face (Liberation Mono) where it has one.

#include <QFont>

namespace bitloom {

inline constexpr int kCodeFontPixels = 13;

// The resolved face: its family is a real installed family and it is fixed pitch.
QFont codeFont();

// The character cell of a fixed-pitch font, as the views that paint text a line at a time lay it
// out: the advance of one character (at least 1), the line spacing and the ascent, in pixels.
struct CharacterCell {
    double width = 8;
    int lineHeight = 16;
    int ascent = 12;
};
CharacterCell characterCell(const QFont& font);

// Scintilla sizes its fonts in points; the point size that gives `pixels` on a device of
// `logicalDpi` dots per inch.
double pointsForPixels(int pixels, double logicalDpi);

} // namespace bitloom
