// bitloom-hexgen: packed rows in, the generator's C array text out (hex, no comments, by rows).
// The benchmark script times it against xxd -i and a plain C formatter on the same bytes.
//
//   bitloom-hexgen [--sink=file|string] IN.bin WIDTH HEIGHT OUT
//
// IN holds HEIGHT rows of (WIDTH + 7) / 8 bytes, top row first, leftmost pixel in bit 7, 1 = ink.
// --sink=file (the default) streams the text through the core's FileSink (a 1 MiB buffer into a
// temporary file beside OUT, renamed on success), as bitloom-cli -o does; --sink=string builds the
// whole text in memory first and writes it at the end, as the window does.

#include "base/Errors.h"
#include "base/PosixFile.h"
#include "codegen/FileSink.h"
#include "codegen/Generate.h"
#include "matrix/MatrixBitmap.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace bitloom;

namespace {

int parseSide(const char* text) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < MatrixBitmap::kMinSide ||
        value > MatrixBitmap::kMaxSide)
        throw Error(std::string("'") + text + "' is not a side length from 1 to 32767");
    return int(value);
}

// Reads the packed rows into the picture, a chunk of rows at a time.
void loadPacked(const std::string& path, MatrixBitmap& picture) {
    const PosixFile in = PosixFile::openForReading(path);
    const std::size_t stride = std::size_t(picture.stride());
    const std::size_t expected = stride * std::size_t(picture.Height());
    const std::int64_t size = in.status().size;
    if (std::size_t(size) != expected)
        throw Error(path + " holds " + std::to_string(size) + " bytes; " + std::to_string(picture.Width()) +
                    " x " + std::to_string(picture.Height()) + " needs " + std::to_string(expected));
    const int rowsPerChunk = int(std::max<std::size_t>(1, (std::size_t(1) << 20) / stride));
    std::vector<std::uint8_t> chunk(std::size_t(rowsPerChunk) * stride);
    for (int y = 0; y < picture.Height(); y += rowsPerChunk) {
        const int rows = std::min(rowsPerChunk, picture.Height() - y);
        in.readAt(chunk.data(), std::size_t(rows) * stride, std::int64_t(y) * std::int64_t(stride));
        for (int i = 0; i < rows; ++i)
            picture.setPackedRow(y + i, chunk.data() + std::size_t(i) * stride);
    }
}

void generate(const MatrixBitmap& picture, TextSink& sink) {
    ArrayTextSettings settings; // C, hexadecimal, by rows
    settings.comment = false;
    writeArrayText(picture, sink, nullptr, settings);
}

// The whole text in one write, as the window's Export does once the text is complete.
void writeWhole(const std::string& path, const std::string& text) {
    TemporaryFile out(path);
    out.file().write(text.data(), text.size());
    out.commit();
}

} // namespace

int main(int argc, char** argv) {
    bool stream = true;
    int first = 1;
    if (argc > 1 && std::strncmp(argv[1], "--sink=", 7) == 0) {
        const std::string kind = argv[1] + 7;
        if (kind != "file" && kind != "string") {
            std::fprintf(stderr, "bitloom-hexgen: --sink takes file or string\n");
            return 2;
        }
        stream = kind == "file";
        first = 2;
    }
    if (argc - first != 4) {
        std::fprintf(stderr, "usage: bitloom-hexgen [--sink=file|string] IN.bin WIDTH HEIGHT OUT\n");
        return 2;
    }
    const std::string in = argv[first], out = argv[first + 3];
    try {
        MatrixBitmap picture(parseSide(argv[first + 1]), parseSide(argv[first + 2]));
        loadPacked(in, picture);
        if (stream) {
            // Dropped without commit() on an error, it leaves no half result behind.
            FileSink sink(out);
            generate(picture, sink);
            sink.commit();
        } else {
            StringSink sink;
            generate(picture, sink);
            writeWhole(out, sink.str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bitloom-hexgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
