// bitloom-noise: writes a noise picture as packed rows (the input of bitloom-hexgen, xxd -i and
// the C reference formatter), from the same fixed seed as the generator benchmarks.
//
//   bitloom-noise WIDTH HEIGHT OUT

#include "Noise.h"
#include "matrix/PosixFile.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bitloom-noise WIDTH HEIGHT OUT\n");
        return 2;
    }
    const long width = std::strtol(argv[1], nullptr, 10), height = std::strtol(argv[2], nullptr, 10);
    if (width < 1 || width > 32767 || height < 1 || height > 32767) {
        std::fprintf(stderr, "bitloom-noise: sides go from 1 to 32767\n");
        return 2;
    }
    const std::size_t stride = std::size_t(width + 7) / 8;
    const auto mask = static_cast<std::uint8_t>(0xFF << ((8 - width % 8) % 8));
    std::mt19937_64 random(bitloom::bench::kNoiseSeed);
    std::vector<std::uint8_t> row(stride);
    try {
        // Complete or not at all: a failed run leaves no short file for a later benchmark.
        bitloom::TemporaryFile out(argv[3]);
        for (long y = 0; y < height; ++y) {
            bitloom::bench::fillNoise(random, row.data(), stride);
            row[stride - 1] &= mask;
            out.file().write(row.data(), stride);
        }
        out.commit();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bitloom-noise: %s\n", e.what());
        return 1;
    }
    return 0;
}
