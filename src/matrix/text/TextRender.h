#pragma once
// Text rendering: turns the rendering settings (a line of text, its typeface, size, style,
// offset and mirroring, the matrix size or "Auto Size") into the content of the matrix bitmap.
// Every rendering starts from a blank matrix.
//
// The window reads its controls into one TextRenderSettings, calls renderText once and puts
// the returned size back into the size fields without rendering again: a rendering never
// starts another one, so the text is drawn exactly once.

#include <QString>

namespace bitloom {

class Canvas;

struct TextRenderSettings {
    static constexpr int kMinFontSize = 1;
    static constexpr int kMaxFontSize = 100;
    static constexpr int kMinOffset = -500;
    static constexpr int kMaxOffset = 500;

    QString text = QStringLiteral("Test");
    // Empty when no typeface is selected: the canvas keeps the name it had.
    QString fontName = QStringLiteral("Tahoma");
    int fontSize = 10; // points, 1..100
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool autoSize = false;
    int matrixWidth = 32;  // 1..32767; ignored with autoSize
    int matrixHeight = 16; // 1..32767; ignored with autoSize
    int offsetX = 0;       // -500..500
    int offsetY = 0;       // -500..500
    bool flipHorizontal = false;
    bool flipVertical = false;

    // Throws Error naming the first setting outside its range.
    void validate() const;
};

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

// A matrix side brought into 1..32767.
int clampMatrixSide(long long value) noexcept;

} // namespace bitloom
