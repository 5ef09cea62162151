#pragma once
// A text or byte buffer that streams into a file. It writes into a temporary file beside the
// target and puts it in place only on commit(): a run that fails, or a sink dropped without
// commit, leaves any file already at the target untouched and no partial file behind.

#include "ByteSink.h"
#include "TextSink.h"
#include "base/PosixFile.h"

#include <string>
#include <vector>

namespace bitloom {

class FileSink final : public TextSink, public ByteSink {
public:
    explicit FileSink(std::string path);
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    void clear() override;
    void append(std::string_view text) override;
    std::size_t size() const override { return written_ + buffer_.size(); }
    std::string read(std::size_t pos, std::size_t n) const override;
    void setText(std::string_view text) override;
    void setCharAt(std::size_t pos, char c) override;

    // The bytes of binary output, appended like text.
    void write(const std::uint8_t* data, std::size_t n) override;

    // Writes what is buffered and moves the file into place, with the permissions of the file
    // it replaces.
    void commit();
    const std::string& path() const noexcept { return temp_.target(); }

private:
    void flush();
    void writeAll(const char* data, std::size_t n, std::size_t offset);
    PosixFile& file();

    TemporaryFile temp_;
    std::size_t written_ = 0; // bytes already in the file
    std::vector<char> buffer_;
};

} // namespace bitloom
