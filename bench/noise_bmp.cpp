// bitloom-noise-bmp: writes the noise picture of bitloom-noise (same seed, same pixels) as a
// one-bit BMP file: bottom-up rows padded to 4 bytes, a two-entry palette with black as entry 0
// and white as entry 1, as Windows writes them. A noise pixel that is ink is black in the file,
// so its bit is 0 there: the file's bits are the packed rows inverted. With BITS 24 the same
// pixels are written as 24-bit colour, black (0, 0, 0) and white (255, 255, 255), no palette.
//
//   bitloom-noise-bmp WIDTH HEIGHT OUT.bmp [BITS]

#include "Noise.h"
#include "base/PosixFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void put16(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put16(out, value & 0xFFFFu);
    put16(out, value >> 16);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: bitloom-noise-bmp WIDTH HEIGHT OUT.bmp [1|24]\n");
        return 2;
    }
    const long bits = argc == 5 ? std::strtol(argv[4], nullptr, 10) : 1;
    if (bits != 1 && bits != 24) {
        std::fprintf(stderr, "bitloom-noise-bmp: BITS is 1 or 24\n");
        return 2;
    }
    const long width = std::strtol(argv[1], nullptr, 10), height = std::strtol(argv[2], nullptr, 10);
    if (width < 1 || width > 32767 || height < 1 || height > 32767) {
        std::fprintf(stderr, "bitloom-noise-bmp: sides go from 1 to 32767\n");
        return 2;
    }
    const bitloom::MatrixBitmap picture = bitloom::bench::noisePicture(int(width), int(height));
    // In the one-bit file the bits are the picture's complement: ink is black, palette entry 0.
    bitloom::MatrixBitmap inverted = picture;
    inverted.Negative();
    const std::size_t stride = std::size_t(picture.stride());
    const std::size_t fileStride = bits == 1 ? (stride + 3) / 4 * 4 : (std::size_t(width) * 3 + 3) / 4 * 4;

    const std::uint32_t headerSize = 14 + 40 + (bits == 1 ? 8 : 0);
    const std::uint64_t imageSize = std::uint64_t(fileStride) * std::uint64_t(height);
    std::vector<std::uint8_t> header;
    header.push_back('B');
    header.push_back('M');
    put32(header, std::uint32_t(headerSize + imageSize));
    put32(header, 0);
    put32(header, headerSize);
    put32(header, 40); // BITMAPINFOHEADER
    put32(header, std::uint32_t(width));
    put32(header, std::uint32_t(height)); // positive: bottom-up
    put16(header, 1);                     // planes
    put16(header, unsigned(bits));        // bits per pixel
    put32(header, 0);                     // no compression
    put32(header, std::uint32_t(imageSize));
    put32(header, 3780); // 96 pixels per inch
    put32(header, 3780);
    put32(header, bits == 1 ? 2 : 0); // colours used
    put32(header, 0);
    if (bits == 1) {
        put32(header, 0x00000000); // entry 0: black
        put32(header, 0x00FFFFFF); // entry 1: white
    }

    try {
        bitloom::TemporaryFile out(argv[3]);
        out.file().write(header.data(), header.size());
        std::vector<std::uint8_t> line(fileStride, 0);
        for (int y = picture.Height() - 1; y >= 0; --y) {
            if (bits == 1) {
                std::memcpy(line.data(), inverted.planeRow(y), stride);
            } else {
                const std::uint8_t* row = picture.planeRow(y);
                for (long x = 0; x < width; ++x) {
                    const bool ink = (row[x >> 3] >> (7 - (x & 7))) & 1;
                    std::fill_n(line.begin() + x * 3, 3, ink ? 0x00 : 0xFF);
                }
            }
            out.file().write(line.data(), fileStride);
        }
        out.commit();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bitloom-noise-bmp: %s\n", e.what());
        return 1;
    }
    return 0;
}
