// bitloom-hexgen: packed rows in, the generator's C array text out (hex, no comments, by rows).
// The benchmark script times it against xxd -i and a plain C formatter on the same bytes.
//
//   bitloom-hexgen [--sink=file|string] IN.bin WIDTH HEIGHT OUT
//
// IN holds HEIGHT rows of (WIDTH + 7) / 8 bytes, top row first, leftmost pixel in bit 7, 1 = ink.
// --sink=file (the default) streams the text through the core's FileSink (a 1 MiB buffer into a
// temporary file beside OUT, renamed on success), as bitloom-cli -o does; --sink=string builds the
// whole text in memory first and writes it at the end, as the window does.

#include "codegen/FileSink.h"
#include "codegen/Generate.h"
#include "matrix/Errors.h"
#include "matrix/MatrixBitmap.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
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
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw IoError(errno, path, "open");
    struct stat info {};
    const std::size_t stride = std::size_t(picture.stride());
    const std::size_t expected = stride * std::size_t(picture.Height());
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        throw IoError(error, path, "stat");
    }
    if (std::size_t(info.st_size) != expected) {
        ::close(fd);
        throw Error(path + " holds " + std::to_string(info.st_size) + " bytes; " +
                    std::to_string(picture.Width()) + " x " + std::to_string(picture.Height()) + " needs " +
                    std::to_string(expected));
    }
    const int rowsPerChunk = int(std::max<std::size_t>(1, (std::size_t(1) << 20) / stride));
    std::vector<std::uint8_t> chunk(std::size_t(rowsPerChunk) * stride);
    for (int y = 0; y < picture.Height(); y += rowsPerChunk) {
        const int rows = std::min(rowsPerChunk, picture.Height() - y);
        const std::size_t want = std::size_t(rows) * stride;
        std::size_t done = 0;
        while (done < want) {
            const ssize_t r = ::read(fd, chunk.data() + done, want - done);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0) {
                const int error = r < 0 ? errno : EIO;
                ::close(fd);
                throw IoError(error, path, "read");
            }
            done += std::size_t(r);
        }
        for (int i = 0; i < rows; ++i)
            picture.setPackedRow(y + i, chunk.data() + std::size_t(i) * stride);
    }
    ::close(fd);
}

void generate(const MatrixBitmap& picture, TextSink& sink) {
    ArrayTextSettings settings; // C, hexadecimal, by rows
    settings.comment = false;
    writeArrayText(picture, sink, nullptr, settings);
}

void writeWhole(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw IoError(errno, path, "create");
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t w = ::write(fd, text.data() + done, text.size() - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0) {
            const int error = errno;
            ::close(fd);
            throw IoError(error, path, "write");
        }
        done += std::size_t(w);
    }
    if (::close(fd) != 0)
        throw IoError(errno, path, "close");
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
            try {
                writeWhole(out, sink.str());
            } catch (...) {
                ::unlink(out.c_str());
                throw;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bitloom-hexgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
