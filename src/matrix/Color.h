#pragma once
// Colours as the picture operations see them: 32 bits, 0x00BBGGRR.

#include <cstdint>

namespace bitloom {

using Color = std::uint32_t;

// What GetPixel returns outside the picture; differs from every 0x00BBGGRR colour.
constexpr Color kInvalidColor = 0xFFFFFFFFu;
constexpr Color kBlack = 0x000000u;
constexpr Color kWhite = 0xFFFFFFu;
// The matrix view's background, (42, 42, 42); Clear paints a colour picture with it.
constexpr Color kViewBackground = 2763306u;

constexpr Color rgb(int r, int g, int b) {
    return static_cast<Color>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int red(Color c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int green(Color c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int blue(Color c) {
    return static_cast<int>((c >> 16) & 0xFF);
}
constexpr bool isGrey(Color c) {
    return red(c) == green(c) && green(c) == blue(c);
}

// (21 R + 71 G + 8 B) div 100: the measure both two-level conversions use.
constexpr int luminance(int r, int g, int b) {
    return (21 * r + 71 * g + 8 * b) / 100;
}
constexpr int luminance(Color c) {
    return luminance(red(c), green(c), blue(c));
}

} // namespace bitloom
