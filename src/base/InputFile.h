#pragma once
// An input file as the readers see it (pictures, arrays): opened for reading by descriptor,
// refused before any read when it is not a regular file, and read at offsets with every call
// checked. Every failure throws Error with the readers' message, "Cannot open file " followed by
// the path in double quotes and the reason, the system's own where it has one.

#include "Errors.h"
#include "PosixFile.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace bitloom {

// A file that can't be read: "Cannot open file \"<path>\". <reason>", with the path and the
// reason also as fields, for a caller that shows them apart (a preview pane).
class FileError : public Error {
public:
    FileError(const QString& path, const QString& reason);
    const QString& path() const noexcept { return path_; }
    // A sentence, ending with a full stop.
    const QString& reason() const noexcept { return reason_; }

private:
    QString path_;
    QString reason_;
};

// Throws FileError (a full stop is added to the reason when missing).
[[noreturn]] void cannotOpenFile(const QString& path, const QString& reason);

class InputFile {
public:
    // Opens without blocking (a FIFO would wait for a writer) and without following a final
    // link loop forever; a folder, a FIFO, a socket or a device is refused.
    explicit InputFile(const QString& path);
    // The same for a name as the system's bytes, which need not be valid text.
    explicit InputFile(const QByteArray& localPath);
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    const QString& path() const noexcept { return path_; }
    std::uint64_t size() const noexcept { return size_; }
    // For a decoder that reads the file by itself (Qt's); the file stays open while this lives.
    int descriptor() const noexcept { return file_.descriptor(); }

    // Reads exactly n bytes at offset; a file that has become shorter since it was opened, or
    // a failing read, throws.
    void readAt(std::uint64_t offset, void* data, std::size_t n) const;

    // The whole file, for a reader that parses it in memory.
    std::string readAll() const;

    // The reason with the file's path, thrown as the readers' error.
    [[noreturn]] void refuse(const QString& reason) const { cannotOpenFile(path_, reason); }

private:
    QString path_;
    PosixFile file_;
    std::uint64_t size_ = 0;
};

// Sequential reads from a range of a picture file through a fixed buffer: the decoders take
// their bytes from here, so memory stays the same whatever the file's size.
class InputStream {
public:
    InputStream(const InputFile& file, std::uint64_t begin, std::uint64_t end);

    std::uint64_t remaining() const noexcept { return end_ - position(); }
    std::uint64_t position() const noexcept { return filePos_ - (fill_ - next_); }
    // The next n bytes (n at most kBufferSize), or nullptr when fewer remain.
    const std::uint8_t* take(std::size_t n);
    void skip(std::uint64_t n);

    static constexpr std::size_t kBufferSize = std::size_t(1) << 20;

private:
    const InputFile& file_;
    std::uint64_t filePos_;
    std::uint64_t end_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t next_ = 0;
    std::size_t fill_ = 0;
};

// The characters of a picture stored as text (plain PBM, XBM) one at a time, from a range of the
// file read through a InputStream.
class InputScanner {
public:
    InputScanner(const InputFile& file, std::uint64_t begin);

    // The next byte, or -1 at the end of the file.
    int peek() {
        if (next_ == end_ && !refill())
            return -1;
        return *next_;
    }
    int get() {
        const int c = peek();
        if (c >= 0)
            ++next_;
        return c;
    }
    // The offset of the byte peek() returns.
    std::uint64_t position() const noexcept { return stream_.position() - std::uint64_t(end_ - next_); }
    std::uint64_t remaining() const noexcept { return stream_.remaining() + std::uint64_t(end_ - next_); }

private:
    bool refill();

    InputStream stream_;
    const std::uint8_t* next_ = nullptr;
    const std::uint8_t* end_ = nullptr;
};

} // namespace bitloom
