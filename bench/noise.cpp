// bitloom-noise: writes the noise picture of the generator benchmarks (the same fixed seed) as
// packed rows, the input of bitloom-hexgen, xxd -i and the C reference formatter.
//
//   bitloom-noise WIDTH HEIGHT OUT

#include "Noise.h"
#include "base/PosixFile.h"

#include <cstdio>
#include <cstdlib>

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
    const bitloom::MatrixBitmap picture = bitloom::bench::noisePicture(int(width), int(height));
    const std::size_t stride = std::size_t(picture.stride());
    try {
        // Complete or not at all: a failed run leaves no short file for a later benchmark.
        bitloom::TemporaryFile out(argv[3]);
        for (int y = 0; y < picture.Height(); ++y)
            out.file().write(picture.planeRow(y), stride);
        out.commit();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bitloom-noise: %s\n", e.what());
        return 1;
    }
    return 0;
}
