#pragma once
// The code file while the generator writes it: created anew, written through a buffer with
// every system call checked, and removed again if anything fails or it is abandoned, so that a
// half-written file is never shown, exported or sent as if it were a result.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bitloom {

class CodeFile {
public:
    CodeFile() = default;
    ~CodeFile();
    CodeFile(const CodeFile&) = delete;
    CodeFile& operator=(const CodeFile&) = delete;

    // Deletes a file already at path (whatever the outcome), then creates it empty.
    void create(const std::string& path);
    void write(const std::uint8_t* data, std::size_t n);
    void put(std::uint8_t byte) {
        if (buffer_.size() == buffer_.capacity())
            flush();
        buffer_.push_back(byte);
    }
    void putWord(std::uint16_t value) {
        put(static_cast<std::uint8_t>(value & 0xFF));
        put(static_cast<std::uint8_t>(value >> 8));
    }
    // Writes what is buffered and closes the file.
    void close();
    bool isOpen() const noexcept { return fd_ >= 0; }
    const std::string& path() const noexcept { return path_; }

private:
    void flush();
    [[noreturn]] void fail(int error, const char* action);
    void discard() noexcept;

    int fd_ = -1;
    std::string path_;
    std::vector<std::uint8_t> buffer_;
};

} // namespace bitloom
