#pragma once
// Every frame of a GIF, composed on its logical screen as a web browser shows the animation:
// each image drawn over what the frames before it left, its transparent pixels leaving the
// screen as it was, and each frame's disposal (keep, clear to transparent, restore what was
// under it) applied before the next one is drawn. Our own decoder, which needs no Qt Gui; the
// file is walked whole first (GifCheck), so a truncated file is refused, never filled.

#include "DecodeLimit.h"
#include "base/InputFile.h"
#include "matrix/MatrixBitmap.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace bitloom {

struct GifScreenFrame {
    int width = 0;  // the logical screen's
    int height = 0; //
    // width x height pixels, row by row, 0xAARRGGBB; alpha is 0 (and the colour black) where no
    // frame has drawn, 0xFF elsewhere.
    const std::uint32_t* pixels = nullptr;
    int delayMs = 0; // the frame's own delay, ten times the file's hundredths of a second
};

// The screen's pixels composed at most, so a frame's screen and the copy a "restore" disposal
// keeps stay within a few hundred MiB.
inline constexpr std::uint64_t kMaxGifScreenPixels = std::uint64_t(1) << 26;
// The code file counts frames in 16 bits.
inline constexpr int kMaxGifFrames = 65535;
// Each frame is composed as a picture of the screen's size in 32-bit colour, and all of them
// together may take no more than the decode limit: the file's images times the screen's pixels
// are judged before anything is composed, so a small file of many frames on a large screen is
// refused at once.
inline constexpr int kComposedBytesPerPixel = 4;
inline constexpr std::uint64_t kMaxGifComposedBytes = std::uint64_t(kDecodeLimitMiB) << 20;

// Calls `frame` once for each image of the file, in order, with the screen as it shows that
// image. An image is drawn clipped to the screen, its memory that of the screen, whatever its
// own size. Throws FileError for a file that is no complete GIF, an image of no pixels, a screen
// larger than the matrix or than kMaxGifScreenPixels, more than kMaxGifFrames images, images
// whose composed frames would take more than kMaxGifComposedBytes, an image with no colour
// table, or LZW data that is not LZW.
void decodeGifFrames(const InputFile& file, const std::function<void(const GifScreenFrame&)>& frame);

struct GifAnimation {
    std::vector<MatrixBitmap> frames;
    std::vector<int> delaysMs;
};

// What a pixel no frame has drawn (or a disposal has cleared) becomes.
enum class TransparentPixels {
    Ink,       // black
    Background // white, as a browser shows it on a white page and as a picture import reads it
};

// The frames reduced as a picture import reduces a picture: ink where a pixel's luminance is
// below 128; transparent pixels as asked.
GifAnimation readGifAnimation(const InputFile& file, TransparentPixels transparent = TransparentPixels::Ink);
// One composed frame so reduced.
MatrixBitmap reducedGifFrame(const GifScreenFrame& shown, TransparentPixels transparent);

} // namespace bitloom
