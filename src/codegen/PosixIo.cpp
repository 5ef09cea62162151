#include "PosixIo.h"

#include <cerrno>
#include <unistd.h>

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

} // namespace bitloom
