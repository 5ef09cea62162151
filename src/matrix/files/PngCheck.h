#pragma once
// libpng writes its errors on standard error by itself before Qt's reader hears of them
// ("libpng error: Read Error" for a file that ends early), so a PNG file is checked here before
// Qt decodes it, for everything libpng treats as fatal: the chunk structure and checksums, the
// header's fields and size, the palette, and the compressed pixel data, inflated once without
// keeping it, which must hold a valid filter byte at the start of every row and no fewer bytes
// than the picture needs. A file that passes decodes without a libpng error.

#include "base/InputFile.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace bitloom {

// The header's fields.
struct PngHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitDepth = 0;
    int colourType = 0;
    bool interlaced = false;

    int channels() const noexcept {
        switch (colourType) {
        case 2:
            return 3;
        case 4:
            return 2;
        case 6:
            return 4;
        default:
            return 1;
        }
    }
    // Filter byte plus pixel bytes of a row of `columns` pixels.
    std::uint64_t rowBytes(std::uint64_t columns) const noexcept {
        return 1 + (columns * std::uint64_t(channels() * bitDepth) + 7) / 8;
    }
};

// Where the compressed pixel data lies: (offset, length) of each data chunk.
struct PngLayout {
    PngHeader header;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> data;
};

// Both throw Error (the import's message) for the first fault found. The structure (chunks,
// checksums, header fields, sides of 1 to 32767, palette) is read first, so that the picture's
// size can be judged before the pixel data is inflated.
PngLayout checkPngStructure(const InputFile& file);
void checkPngPixelData(const InputFile& file, const PngLayout& layout);

} // namespace bitloom
