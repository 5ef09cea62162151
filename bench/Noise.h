#pragma once
// Noise pictures for the benchmarks: every pixel ink or background at random, from a fixed seed,
// so that every run and every tool times the same picture.

#include "matrix/MatrixBitmap.h"

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace bitloom::bench {

constexpr std::uint64_t kNoiseSeed = 0x6269746C6F6F6DULL;

// Fills n bytes with noise from the generator.
inline void fillNoise(std::mt19937_64& random, std::uint8_t* out, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const std::uint64_t word = random();
        std::memcpy(out + i, &word, 8);
    }
    if (i < n) {
        const std::uint64_t word = random();
        std::memcpy(out + i, &word, n - i);
    }
}

// A one-bit picture of noise, row after row from the generator.
inline MatrixBitmap noisePicture(int width, int height, std::uint64_t seed = kNoiseSeed) {
    MatrixBitmap picture(width, height);
    std::mt19937_64 random(seed);
    std::vector<std::uint8_t> row(std::size_t(picture.stride()));
    for (int y = 0; y < height; ++y) {
        fillNoise(random, row.data(), row.size());
        picture.setPackedRow(y, row.data());
    }
    return picture;
}

} // namespace bitloom::bench
