#include "FileSink.h"

#include "PosixIo.h"
#include "matrix/Errors.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bitloom {

namespace {

constexpr std::size_t kBufferSize = 1 << 20;

mode_t defaultFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

FileSink::FileSink(std::string path)
    : path_(std::move(path)) {
    fd_ = createTempBeside(path_, tempPath_);
    if (fd_ < 0)
        throw IoError(errno, path_, "create");
    buffer_.reserve(kBufferSize);
}

FileSink::~FileSink() {
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(tempPath_.c_str());
    }
}

void FileSink::fail(int error, const char* action) {
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(tempPath_.c_str());
        fd_ = -1;
    }
    throw IoError(error, path_, action);
}

void FileSink::writeAll(const char* data, std::size_t n, std::size_t offset) {
    if (fd_ < 0)
        throw IoError(EBADF, path_, "write");
    if (const int error = writeFullyAt(fd_, data, n, off_t(offset)))
        fail(error, "write");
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
    if (fd_ >= 0 && ::ftruncate(fd_, 0) != 0)
        fail(errno, "write");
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

std::string FileSink::read(std::size_t pos, std::size_t n) const {
    const std::size_t total = size();
    if (pos >= total)
        return {};
    n = std::min(n, total - pos);
    std::string out(n, '\0');
    std::size_t got = 0;
    // The part already in the file, then the part still in the buffer.
    while (pos + got < written_ && got < n) {
        const std::size_t want = std::min(n - got, written_ - (pos + got));
        const ssize_t r = ::pread(fd_, &out[got], want, off_t(pos + got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            throw IoError(r < 0 ? errno : EIO, path_, "read back");
        got += std::size_t(r);
    }
    if (got < n)
        std::memcpy(&out[got], buffer_.data() + (pos + got - written_), n - got);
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
    if (::fchmod(fd_, defaultFileMode()) != 0)
        fail(errno, "write");
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(tempPath_.c_str());
        throw IoError(error, path_, "write");
    }
    if (::rename(tempPath_.c_str(), path_.c_str()) != 0) {
        const int error = errno;
        ::unlink(tempPath_.c_str());
        throw IoError(error, path_, "write");
    }
}

} // namespace bitloom
