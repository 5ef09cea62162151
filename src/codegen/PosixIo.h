#pragma once
// Whole writes on a file descriptor: retried after a signal or a short write.

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace bitloom {

// Each returns 0 when all n bytes were written, or the system's error code.
int writeFully(int fd, const void* data, std::size_t n) noexcept;
int writeFullyAt(int fd, const void* data, std::size_t n, off_t offset) noexcept;

// Creates a new, empty file named `target` plus a unique suffix, beside it, so that a result can
// be moved onto target when complete. Returns its descriptor (close-on-exec) and sets tempPath,
// or returns -1 with errno set.
int createTempBeside(const std::string& target, std::string& tempPath);

} // namespace bitloom
