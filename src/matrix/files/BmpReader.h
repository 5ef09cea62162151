#pragma once
// Our own BMP decoder, straight to one bit per pixel. It reads the file band by band through a
// fixed buffer, so a picture of any size up to 32767 x 32767 takes its one-bit matrix plus about
// a megabyte, never a full-colour copy. Every header field is checked against the file's size
// before a pixel is decoded, and a pixel the file does not supply never takes a value by chance.
//
// Read: the Windows headers of 40, 52, 56, 108 and 124 bytes, OS/2 1.x (12 bytes) and OS/2 2.x
// (16 to 64 bytes); 1, 4, 8, 16, 24 and 32 bits per pixel; RLE8 and RLE4; bit fields (masks
// after a 40-byte header or inside the larger ones, with or without an alpha mask); bottom-up
// and top-down rows.
//
// Colours: every pixel's colour is decided by the colour itself, the palette entry for indexed
// pictures: ink when its luminance is below 128. An index beyond the palette counts as black.
// Channels of 16 and 32-bit pictures are scaled to 0..255 as Qt's own reader scales them, so a
// picture gives the matrix that decoding it with Qt and reducing it gives.
//
// Compressed pictures: pixels that the runs skip (a delta, an early end of line or the end mark)
// are background; runs beyond the right edge are cut off, and data after the last row is
// ignored. Compressed data that ends before the picture does is a truncated file.

#include "PictureFacts.h"
#include "base/InputFile.h"
#include "matrix/MatrixBitmap.h"
#include "matrix/prepare/GreyPicture.h"

#include <cstddef>
#include <cstdint>

namespace bitloom {

// "BM" at the start.
bool isBmpSignature(const std::uint8_t* head, std::size_t n) noexcept;

// Throws Error (the import's message) for any file it can't read whole.
MatrixBitmap readBmp(const InputFile& file);
// The picture's grey levels (the luminance of each colour) for the preparation, rows handed to
// the sink as the file holds them; checked as readBmp checks the file.
void readBmpGrey(const InputFile& file, GreyRowSink& sink);
// The header alone, checked as readBmp checks it.
PictureFacts readBmpFacts(const InputFile& file);

} // namespace bitloom
