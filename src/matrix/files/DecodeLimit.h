#pragma once
// The memory a picture's decoding may take at most, the same for every reader: Qt's readers are
// held to it for one picture, and the frames of an animation to it for all of them together.

namespace bitloom {

// In MiB: every side up to 32767 in one-bit, grey or indexed form, and colour pictures up to
// 16383 x 16383 at 4 bytes a pixel.
inline constexpr int kDecodeLimitMiB = 1024;

} // namespace bitloom
