#include "CodeFile.h"

#include "base/Errors.h"

#include <algorithm>
#include <cerrno>

namespace bitloom {

namespace {
constexpr std::size_t kBufferSize = 256 * 1024;
}

CodeFile::~CodeFile() {
    discard();
}

void CodeFile::create(const std::string& path) {
    discard();
    path_ = path;
    file_ = PosixFile::createNew(path);
    buffer_.clear();
    buffer_.reserve(kBufferSize);
}

void CodeFile::write(const std::uint8_t* data, std::size_t n) {
    if (!file_.isOpen())
        throw IoError(EBADF, path_, "write");
    while (n > 0) {
        if (buffer_.size() == buffer_.capacity())
            flush();
        const std::size_t take = std::min(n, buffer_.capacity() - buffer_.size());
        buffer_.insert(buffer_.end(), data, data + take);
        data += take;
        n -= take;
    }
}

void CodeFile::flush() {
    try {
        file_.write(buffer_.data(), buffer_.size());
    } catch (...) {
        discard();
        throw;
    }
    buffer_.clear();
}

void CodeFile::close() {
    if (!file_.isOpen())
        throw IoError(EBADF, path_, "write");
    flush();
    try {
        file_.close();
    } catch (...) {
        tryRemoveFile(path_);
        throw;
    }
}

void CodeFile::discard() noexcept {
    if (!file_.isOpen())
        return;
    file_ = PosixFile();
    buffer_.clear();
    tryRemoveFile(path_);
}

} // namespace bitloom
