#pragma once
// Text rendering: turns the rendering settings (a line of text, its typeface, size, style,
// offset and mirroring, the matrix size or "Auto Size") into the content of the matrix bitmap.
// Every rendering starts from a blank matrix.
//
// The window reads its controls into one TextRenderSettings, calls renderText once and puts
// the returned size back into the size fields without rendering again: a rendering never
// starts another one, so the text is drawn exactly once.

#include "matrix/TextRenderSettings.h"

namespace bitloom {

class Canvas;

struct TextRenderResult {
    // The matrix size, 1..32767 each: what the size fields show afterwards.
    int width = 1;
    int height = 1;
};

// Renders the settings into canvas.bitmap(): sets the canvas font (black, the style bits, the
// name unless empty, the size), decides the size (with autoSize the text's advance width and
// line height, each brought into 1..32767), makes the matrix a blank one-bit picture of that
// size, draws the text with the top-left of its line box at the offset, then mirrors left-right
// and top-bottom as asked. The matrix is one-bit afterwards. Throws Error for settings outside
// their ranges, before anything changes.
TextRenderResult renderText(Canvas& canvas, const TextRenderSettings& settings);

// The steps of renderText, for renderings at other offsets (a marquee's frames): the canvas font
// from the settings; the matrix size they ask for; and the blank matrix of that size with the
// text at (x, y), mirrored as asked. No range checks: the caller validates the settings.
void setCanvasFont(Canvas& canvas, const TextRenderSettings& settings);
TextRenderResult renderedSize(const Canvas& canvas, const TextRenderSettings& settings);
void drawTextAt(Canvas& canvas, const TextRenderSettings& settings, TextRenderResult size, int x, int y);

} // namespace bitloom
