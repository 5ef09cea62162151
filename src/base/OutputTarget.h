#pragma once
// Where an output goes: the one rule every writer of the program follows (bitloom-cli's -o,
// --decode's and --export-picture's pictures, the window's Export and Save Picture).
//
// - A descriptor the process holds (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N, or a
//   link to one of them), a device or a FIFO is a stream: written straight through, since nothing
//   can be moved onto it (a file moved onto /dev/null would replace the device itself).
// - Anything else is a file, replaced when the output is complete: written beside itself under a
//   temporary name and moved into place, keeping the permissions and, where the process may, the
//   owner of the file it replaces. A link, or a chain of links, is followed to the file at its
//   end, so the links stay links; but only where the kernel itself would follow it: a link in a
//   world-writable sticky folder (/tmp) is followed only when it belongs to the caller or to the
//   folder's owner, so a link another user planted there can't redirect the output. The rule
//   holds for every link on the way, a link standing for a folder of the path as well.
//
// Paths are byte strings handed to the system exactly as given. Failures throw IoError.

#include "PosixFile.h"

#include <optional>
#include <string>

namespace bitloom {

class OutputTarget {
public:
    explicit OutputTarget(const std::string& path);
    // The process's standard output, under that name.
    static OutputTarget standardOutput();

    // Written straight through (a descriptor, a device, a FIFO); otherwise a file to replace.
    bool isStream() const noexcept { return stream_; }
    // The file replaced (the end of the links), or the stream's name.
    const std::string& path() const noexcept { return path_; }
    // What is there now, when anything is.
    std::optional<FileStatus> status() const;
    // The stream, open for writing; for a stream target only.
    PosixFile openStream() const;

    // Writes the output: produce(PosixFile&) writes it all, into the stream or into a temporary
    // file that then replaces the target. When produce throws, a file target is left as it was.
    template <class Produce> void write(Produce&& produce) const {
        if (stream_) {
            PosixFile out = openStream();
            produce(out);
            out.close();
            return;
        }
        TemporaryFile file(path_);
        produce(file.file());
        file.commit();
    }

private:
    OutputTarget() = default;

    std::string path_;
    int descriptor_ = -1; // a stream the process holds already
    bool stream_ = false;
};

// Copies the file at source to the target, a megabyte at a time.
void copyFile(const std::string& source, const OutputTarget& target);

} // namespace bitloom
