#pragma once
// Whole writes on a file descriptor: retried after a signal or a short write.

#include <cstddef>
#include <sys/types.h>

namespace bitloom {

// Each returns 0 when all n bytes were written, or the system's error code.
int writeFully(int fd, const void* data, std::size_t n) noexcept;
int writeFullyAt(int fd, const void* data, std::size_t n, off_t offset) noexcept;

} // namespace bitloom
