#pragma once
// Our own PBM decoder, plain (P1) and binary (P4), straight to one bit per pixel, band by band
// through a fixed buffer like the BMP decoder. The header's size is checked against the matrix's
// limits and against the bytes the file holds before the matrix is allocated, so a header that
// claims a huge picture over a few bytes of data is refused at once.
//
// Read as the format is written: header fields separated by whitespace and "#" comments, a single
// whitespace character (or a comment ending in one) between the height and binary pixel data,
// rows of binary data padded to whole bytes, 1 = black. Plain pixels are "0" and "1" characters,
// with or without whitespace between them, and comments may stand anywhere among them. Only the
// first picture of a file holding several is read.

#include "PictureFacts.h"
#include "base/InputFile.h"
#include "matrix/MatrixBitmap.h"

#include <cstddef>
#include <cstdint>

namespace bitloom {

// "P1" or "P4" followed by whitespace or a comment.
bool isPbmSignature(const std::uint8_t* head, std::size_t n) noexcept;

// Throws Error (the import's message) for any file it can't read whole.
MatrixBitmap readPbm(const InputFile& file);
// The header alone, checked as readPbm checks it.
PictureFacts readPbmFacts(const InputFile& file);

} // namespace bitloom
