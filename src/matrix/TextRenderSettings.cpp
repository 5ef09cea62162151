#include "TextRenderSettings.h"

#include "MatrixBitmap.h"
#include "base/Errors.h"

#include <algorithm>
#include <string>

namespace bitloom {

namespace {

void checkRange(const char* what, int value, int low, int high) {
    if (value < low || value > high)
        throw Error(std::string(what) + " " + std::to_string(value) + " is outside " + std::to_string(low) +
                    ".." + std::to_string(high));
}

} // namespace

void TextRenderSettings::validate() const {
    checkRange("The font size", fontSize, kMinFontSize, kMaxFontSize);
    checkRange("The x offset", offsetX, kMinOffset, kMaxOffset);
    checkRange("The y offset", offsetY, kMinOffset, kMaxOffset);
    if (!autoSize) {
        checkRange("The matrix width", matrixWidth, MatrixBitmap::kMinSide, MatrixBitmap::kMaxSide);
        checkRange("The matrix height", matrixHeight, MatrixBitmap::kMinSide, MatrixBitmap::kMaxSide);
    }
}

int clampMatrixSide(long long value) noexcept {
    return static_cast<int>(std::clamp<long long>(value, MatrixBitmap::kMinSide, MatrixBitmap::kMaxSide));
}

} // namespace bitloom
