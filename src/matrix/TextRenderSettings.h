#pragma once
// What a text rendering is asked for: the line of text, its typeface, size, style, offset and
// mirroring, and the matrix size or "Auto Size". A plain value of the model level, so that the
// command line parses and checks it without loading the rendering (which needs Qt Gui).

#include <QString>

namespace bitloom {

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

// A matrix side brought into 1..32767.
int clampMatrixSide(long long value) noexcept;

} // namespace bitloom
