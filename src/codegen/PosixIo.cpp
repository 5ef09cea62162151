#include "PosixIo.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace bitloom {

namespace {

template <class Write> int writeLoop(const void* data, std::size_t n, Write write) noexcept {
    const char* p = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r = write(p + done, n - done, done);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return errno;
        if (r == 0)
            return EIO;
        done += static_cast<std::size_t>(r);
    }
    return 0;
}

} // namespace

int writeFully(int fd, const void* data, std::size_t n) noexcept {
    return writeLoop(data, n,
                     [fd](const char* p, std::size_t left, std::size_t) { return ::write(fd, p, left); });
}

int writeFullyAt(int fd, const void* data, std::size_t n, off_t offset) noexcept {
    return writeLoop(data, n, [fd, offset](const char* p, std::size_t left, std::size_t done) {
        return ::pwrite(fd, p, left, offset + off_t(done));
    });
}

int createTempBeside(const std::string& target, std::string& tempPath) {
    const std::string pattern = target + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0)
        tempPath.assign(name.data());
    return fd;
}

} // namespace bitloom
