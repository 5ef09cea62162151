#pragma once
// The code file while the generator writes it: created anew, written through a buffer with
// every system call checked, and removed again if anything fails or it is abandoned, so that a
// half-written file is never shown, exported or sent as if it were a result.

#include "ByteSink.h"
#include "base/PosixFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bitloom {

class CodeFile final : public ByteSink {
public:
    CodeFile() = default;
    // A code file at path, created when a run begins.
    explicit CodeFile(std::string path)
        : path_(std::move(path)) {}
    ~CodeFile() override;
    CodeFile(const CodeFile&) = delete;
    CodeFile& operator=(const CodeFile&) = delete;

    void begin() override { create(path_); }
    void write(const std::uint8_t* data, std::size_t n) override;
    void finish() override { close(); }
    void abandon() noexcept override { discard(); }

    // Deletes a file already at path (whatever the outcome), then creates it empty. The new
    // file is created exclusively: a link planted at path in between is refused, not followed.
    void create(const std::string& path);
    // Writes what is buffered and closes the file.
    void close();
    bool isOpen() const noexcept { return file_.isOpen(); }
    const std::string& path() const noexcept { return path_; }

private:
    void flush();
    void discard() noexcept;

    PosixFile file_;
    std::string path_;
    std::vector<std::uint8_t> buffer_;
};

} // namespace bitloom
