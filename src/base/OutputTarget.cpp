/*
 * Decides once, at construction, whether an output is a stream written in place or a file replaced
 * through a temporary file. A descriptor path keeps its number, so status and openStream borrow it
 * rather than open anything.
 */
#include "OutputTarget.h"

#include "Errors.h"

#include <unistd.h>
#include <vector>

namespace bitloom {

OutputTarget::OutputTarget(const std::string& path) {
    // Checked before links are resolved, so a link ending at /proc/self/fd/1 still means the held
    // descriptor.
    if (const std::optional<int> fd = descriptorPath(path)) {
        path_ = path;
        descriptor_ = *fd;
        stream_ = true;
        return;
    }
    // Resolving first lets the file at the chain's end be replaced while the links stay; a refused
    // or looping link throws here.
    path_ = resolveLinks(path);
    const std::optional<FileStatus> status = fileStatus(path_);
    // A missing path has no status, so it counts as a file and is created on write.
    stream_ = status && !status->isRegular(); // a device or FIFO; a folder fails on opening
}

OutputTarget OutputTarget::standardOutput() {
    OutputTarget target;
    target.path_ = "standard output";
    target.descriptor_ = STDOUT_FILENO;
    target.stream_ = true;
    return target;
}

std::optional<FileStatus> OutputTarget::status() const {
    if (descriptor_ >= 0)
        return PosixFile::borrow(descriptor_, path_).status();
    return fileStatus(path_);
}

PosixFile OutputTarget::openStream() const {
    return descriptor_ >= 0 ? PosixFile::borrow(descriptor_, path_) : PosixFile::openForWriting(path_);
}

void copyFile(const std::string& source, const OutputTarget& target) {
    const PosixFile from = PosixFile::openForReading(source);
    target.write([&](PosixFile& to) {
        std::vector<char> chunk(std::size_t(1) << 20);
        for (std::int64_t at = 0;;) {
            int error = 0;
            // Reads at explicit offsets; a zero count means the source has ended.
            const std::size_t got = from.readUpTo(chunk.data(), chunk.size(), at, error);
            if (error != 0)
                throw IoError(error, source, "read");
            if (got == 0)
                return;
            to.write(chunk.data(), got);
            at += std::int64_t(got);
        }
    });
}

} // namespace bitloom
