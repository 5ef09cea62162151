#include "CodeFile.h"

#include "PosixIo.h"
#include "matrix/Errors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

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
    ::unlink(path.c_str());
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0)
        throw IoError(errno, path, "create");
    buffer_.clear();
    buffer_.reserve(kBufferSize);
}

void CodeFile::write(const std::uint8_t* data, std::size_t n) {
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
    if (fd_ < 0)
        throw IoError(EBADF, path_, "write");
    if (const int error = writeFully(fd_, buffer_.data(), buffer_.size()))
        fail(error, "write");
    buffer_.clear();
}

void CodeFile::close() {
    flush();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(path_.c_str());
        throw IoError(error, path_, "close");
    }
}

void CodeFile::fail(int error, const char* action) {
    discard();
    throw IoError(error, path_, action);
}

void CodeFile::discard() noexcept {
    if (fd_ < 0)
        return;
    ::close(fd_);
    fd_ = -1;
    ::unlink(path_.c_str());
    buffer_.clear();
}

} // namespace bitloom
