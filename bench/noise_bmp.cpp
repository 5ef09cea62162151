// bitloom-noise-bmp: writes the noise picture of bitloom-noise (same seed, same pixels) as a
// one-bit BMP file: bottom-up rows padded to 4 bytes, a two-entry palette with black as entry 0
// and white as entry 1, as Windows writes them. A noise pixel that is ink is black in the file,
// so its bit is 0 there: the file's bits are the packed rows inverted.
//
//   bitloom-noise-bmp WIDTH HEIGHT OUT.bmp

#include "Noise.h"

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
    if (argc != 4) {
        std::fprintf(stderr, "usage: bitloom-noise-bmp WIDTH HEIGHT OUT.bmp\n");
        return 2;
    }
    const long width = std::strtol(argv[1], nullptr, 10), height = std::strtol(argv[2], nullptr, 10);
    if (width < 1 || width > 32767 || height < 1 || height > 32767) {
        std::fprintf(stderr, "bitloom-noise-bmp: sides go from 1 to 32767\n");
        return 2;
    }
    // The file's bits are the picture's complement: ink is black, palette entry 0.
    bitloom::MatrixBitmap picture = bitloom::bench::noisePicture(int(width), int(height));
    picture.Negative();
    const std::size_t stride = std::size_t(picture.stride());
    const std::size_t fileStride = (stride + 3) / 4 * 4;

    const std::uint32_t headerSize = 14 + 40 + 8;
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
    put16(header, 1);                     // bits per pixel
    put32(header, 0);                     // no compression
    put32(header, std::uint32_t(imageSize));
    put32(header, 3780); // 96 pixels per inch
    put32(header, 3780);
    put32(header, 2); // colours used
    put32(header, 0);
    put32(header, 0x00000000); // entry 0: black
    put32(header, 0x00FFFFFF); // entry 1: white

    std::FILE* out = std::fopen(argv[3], "wb");
    if (!out) {
        std::perror(argv[3]);
        return 1;
    }
    bool ok = std::fwrite(header.data(), 1, header.size(), out) == header.size();
    std::vector<std::uint8_t> line(fileStride, 0);
    for (int y = picture.Height() - 1; y >= 0 && ok; --y) {
        std::memcpy(line.data(), picture.planeRow(y), stride);
        ok = std::fwrite(line.data(), 1, fileStride, out) == fileStride;
    }
    if (std::fclose(out) != 0 || !ok) {
        std::perror(argv[3]);
        std::remove(argv[3]);
        return 1;
    }
    return 0;
}
