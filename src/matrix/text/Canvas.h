#pragma once
// The drawing surface of the matrix bitmap: a font and the three text operations the text
// rendering uses, TextWidth, TextHeight and TextOut.
//
// The font keeps its settings from one use to the next, as a canvas font does; text rendering
// sets them all before every drawing. Needs a QGuiApplication (fonts live in it).

#include "Fonts.h"
#include "matrix/Color.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

namespace bitloom {

class MatrixBitmap;

// Bits of TFont::Style.
enum FontStyleBit : int { fsBold = 1, fsItalic = 2, fsUnderline = 4 };

// The screen's pixels per inch at the standard setting.
constexpr int kStandardPpi = 96;

struct TFont {
    QString Name = defaultTypefaceName();
    int Size = 10; // points
    int Style = 0; // a set of FontStyleBit
    ::bitloom::Color Color = kBlack;
};

// The em height in pixels of a font of `points` points at `ppi` pixels per inch: points x ppi
// / 72, halves rounded away from zero, at least 1.
int characterHeight(int points, int ppi = kStandardPpi);

class Canvas {
public:
    explicit Canvas(MatrixBitmap& bitmap, int ppi = kStandardPpi);

    TFont Font;

    MatrixBitmap& bitmap() noexcept { return *bitmap_; }
    int ppi() const noexcept { return ppi_; }
    // Takes effect at the next measurement or drawing; values below 1 are refused with an Error.
    void setPpi(int ppi);

    // The Qt font the canvas font stands for: pixel size from Size and ppi, no smoothing (a
    // pixel is ink or not), no kerning (the width is the plain sum of the advances), and for a
    // bold that is drawn heavier than its face (boldStroke) the room that needs.
    QFont qfont() const;
    // Pixels every glyph stroke is drawn wider by, to the right, because the face offered as
    // bold is not heavier than the regular one at this size; 0 when it is, or for other styles.
    int boldStroke() const;

    // Sum of the advance widths, 0 for an empty text. Overhangs beyond the advances (italic)
    // are not counted.
    int TextWidth(const QString& text) const;
    // The line height, ascent plus descent as Windows measures the face (LineMetrics.h),
    // whatever the characters (also for an empty text).
    int TextHeight(const QString& text) const;
    int Ascent() const;

    // Draws the text in Font.Color with the top-left corner of its line box at (x, y), so the
    // baseline lies at y + Ascent(). What falls outside the picture is cut off.
    //
    // The text is rasterized into a temporary image that covers only its extent within the
    // picture, so the cost follows the text, not the picture. On a one-bit picture the covered
    // pixels become ink (or background, for a light Font.Color); on a colour picture they take
    // Font.Color.
    void TextOut(int x, int y, const QString& text);

    // The area, relative to the top-left of the line box, that drawing the text may touch:
    // the line box, the glyphs' overhangs and the underline. Exposed for tests.
    QRect inkExtent(const QString& text) const;

private:
    // qfont() before the room for a heavier bold.
    QFont faceFont() const;

    MatrixBitmap* bitmap_;
    int ppi_;
};

// Draws `text` in black on `sheet` with the start of its baseline at `baseline`, each glyph
// drawn again at every pixel up to boldStroke to the right, and the underline of an underlined
// font once. TextOut draws with it; tests draw whole pictures with it.
void paintText(QImage& sheet, QPoint baseline, const QFont& font, int boldStroke, const QString& text);

} // namespace bitloom
