#pragma once
// Our own XBM decoder, straight to one bit per pixel as the text is read, so a picture of any size
// up to 32767 x 32767 takes its one-bit matrix plus a buffer.
//
// Read: the X11 form (bytes, "char" arrays, as X11's bitmap program, ImageMagick and u8g2 users
// write them, "unsigned", "const" and PROGMEM included) and the X10 form ("short" arrays of 16-bit
// values, rows padded to 16 bits). The size comes from "#define NAME_width" and "NAME_height"
// (or plain "width" and "height") before the array; the first array after them holds the pixels,
// one row after another, the leftmost pixel of each value in bit 0, 1 = black. Values are C
// numbers, hexadecimal or decimal, separated by commas and whitespace; C comments are skipped.
// Values past those the picture needs are ignored, as X11 ignores them.
//
// Before the matrix is allocated, the size is checked against the matrix's limits and against
// the text left in the file, at least two characters for every value.

#include "PictureFacts.h"
#include "base/InputFile.h"
#include "matrix/MatrixBitmap.h"

namespace bitloom {

// Whether the file's text starts, after whitespace and comments, with "#define".
bool isXbmText(const InputFile& file);

// Throws Error (the import's message) for any file it can't read whole.
MatrixBitmap readXbm(const InputFile& file);
// The header alone, checked as readXbm checks it.
PictureFacts readXbmFacts(const InputFile& file);

} // namespace bitloom
