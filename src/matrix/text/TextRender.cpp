#include "TextRender.h"

#include "Canvas.h"
#include "matrix/MatrixBitmap.h"

namespace bitloom {

void setCanvasFont(Canvas& canvas, const TextRenderSettings& settings) {
    TFont& font = canvas.Font;
    font.Color = kBlack;
    // Only the three style bits change; any other bit stays as it was.
    const auto setBit = [&font](int bit, bool on) {
        font.Style = on ? (font.Style | bit) : (font.Style & ~bit);
    };
    setBit(fsBold, settings.bold);
    setBit(fsItalic, settings.italic);
    setBit(fsUnderline, settings.underline);
    if (!settings.fontName.isEmpty())
        font.Name = settings.fontName;
    font.Size = settings.fontSize;
}

TextRenderResult renderedSize(const Canvas& canvas, const TextRenderSettings& settings) {
    TextRenderResult result{settings.matrixWidth, settings.matrixHeight};
    if (settings.autoSize) {
        result.width = clampMatrixSide(canvas.TextWidth(settings.text));
        result.height = clampMatrixSide(canvas.TextHeight(settings.text));
    }
    return result;
}

void drawTextAt(Canvas& canvas, const TextRenderSettings& settings, TextRenderResult size, int x, int y) {
    MatrixBitmap& matrix = canvas.bitmap();
    matrix.resetToBlank(size.width, size.height);
    canvas.TextOut(x, y, settings.text);
    if (settings.flipHorizontal)
        matrix.Flip(FlipDirection::fdHorizontal);
    if (settings.flipVertical)
        matrix.Flip(FlipDirection::fdVertical);
    // The closing reduction to one bit per pixel has nothing to do: the text was drawn without
    // smoothing into a one-bit picture, which it leaves unchanged.
}

TextRenderResult renderText(Canvas& canvas, const TextRenderSettings& settings) {
    settings.validate();
    setCanvasFont(canvas, settings);
    // The size is settled before anything is drawn, so the matrix is blank exactly once and
    // the text lands on it exactly once.
    const TextRenderResult result = renderedSize(canvas, settings);
    drawTextAt(canvas, settings, result, settings.offsetX, settings.offsetY);
    return result;
}

} // namespace bitloom
