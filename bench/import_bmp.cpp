// bitloom-import IN OUT: reads a picture with the core's readPictureFile, as the window and
// bitloom-cli --image do, and writes the matrix as packed rows (top row first, 8 pixels a byte,
// the leftmost in the high bit, 1 = ink): the output of `anchor bmp2bin`, for compare_import.sh.

#include "matrix/files/ImageImport.h"

#include <QString>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bitloom-import IN OUT\n");
        return 2;
    }
    try {
        const bitloom::MatrixBitmap m = bitloom::readPictureFile(QString::fromLocal8Bit(argv[1]));
        std::FILE* out = std::fopen(argv[2], "wb");
        if (!out) {
            std::perror(argv[2]);
            return 1;
        }
        bool ok = true;
        for (int y = 0; y < m.Height() && ok; ++y)
            ok = std::fwrite(m.planeRow(y), 1, std::size_t(m.stride()), out) == std::size_t(m.stride());
        if (std::fclose(out) != 0 || !ok) {
            std::perror(argv[2]);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bitloom-import: %s\n", e.what());
        return 1;
    }
    return 0;
}
