#include "FileSink.h"

#include "base/Errors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace bitloom {

namespace {
constexpr std::size_t kBufferSize = 1 << 20;
}

FileSink::FileSink(std::string path)
    : temp_(std::move(path)) {
    buffer_.reserve(kBufferSize);
}

PosixFile& FileSink::file() {
    if (!temp_.isPending())
        throw IoError(EBADF, path(), "write");
    return temp_.file();
}

void FileSink::writeAll(const char* data, std::size_t n, std::size_t offset) {
    try {
        file().writeAt(data, n, std::int64_t(offset));
    } catch (...) {
        temp_.discard(); // a failed write leaves nothing beside the target
        throw;
    }
}

void FileSink::flush() {
    if (buffer_.empty())
        return;
    writeAll(buffer_.data(), buffer_.size(), written_);
    written_ += buffer_.size();
    buffer_.clear();
}

void FileSink::clear() {
    buffer_.clear();
    written_ = 0;
    if (temp_.isPending()) {
        try {
            file().resize(0);
        } catch (...) {
            temp_.discard();
            throw;
        }
    }
}

void FileSink::append(std::string_view text) {
    if (buffer_.size() + text.size() > kBufferSize) {
        flush();
        if (text.size() > kBufferSize) {
            writeAll(text.data(), text.size(), written_);
            written_ += text.size();
            return;
        }
    }
    buffer_.insert(buffer_.end(), text.begin(), text.end());
}

void FileSink::write(const std::uint8_t* data, std::size_t n) {
    append(std::string_view(reinterpret_cast<const char*>(data), n));
}

std::string FileSink::read(std::size_t pos, std::size_t n) const {
    const std::size_t total = size();
    if (pos >= total)
        return {};
    n = std::min(n, total - pos);
    std::string out(n, '\0');
    // The part already in the file, then the part still in the buffer.
    const std::size_t fromFile = pos < written_ ? std::min(n, written_ - pos) : 0;
    if (fromFile > 0) {
        if (!temp_.isPending())
            throw IoError(EBADF, temp_.target(), "read back");
        temp_.file().readAt(out.data(), fromFile, std::int64_t(pos));
    }
    if (fromFile < n)
        std::memcpy(&out[fromFile], buffer_.data() + (pos + fromFile - written_), n - fromFile);
    return out;
}

void FileSink::setText(std::string_view text) {
    clear();
    append(text);
}

void FileSink::setCharAt(std::size_t pos, char c) {
    if (pos >= size())
        throw Error("Text position past the end");
    if (pos >= written_)
        buffer_[pos - written_] = c;
    else
        writeAll(&c, 1, pos);
}

void FileSink::commit() {
    flush();
    temp_.commit();
}

} // namespace bitloom
