#pragma once
// Qt's GIF reader decodes a file that ends early without a word, filling what is missing, so a
// GIF file is walked here before Qt decodes it: the screen descriptor, the colour tables, every
// extension and image with its data blocks, and the trailer must all be there whole.

#include "base/InputFile.h"

#include <cstdint>

namespace bitloom {

// Throws Error (the import's message, with the byte counts) for a file cut short, a block no
// GIF holds, an image 0 pixels wide or high or an LZW code size outside 2 to 8. Returns the number of images
// the file holds.
std::uint64_t checkGifStructure(const InputFile& file);

} // namespace bitloom
