#pragma once
// The one place where Bitloom makes file system calls: an open file that closes itself, a new
// file that becomes its target only when complete, and the few path queries the tools need.
// A port to another system replaces this file and PosixFile.cpp.
//
// Paths are byte strings handed to the system exactly as given, so a name that is not valid in
// any text encoding still names the same file. Failures throw IoError with the system's code.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>

namespace bitloom {

// What the system knows of a file.
struct FileStatus {
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0; // type and permission bits
    uid_t owner = 0;
    gid_t group = 0;
    std::int64_t size = 0;

    bool isRegular() const noexcept;
    bool isDirectory() const noexcept;
    bool isFifo() const noexcept;
    bool sameFileAs(const FileStatus& other) const noexcept {
        return device == other.device && inode == other.inode;
    }
};

// The file at path, links followed; nothing when no file is there.
std::optional<FileStatus> fileStatus(const std::string& path);
// The same, but nothing also when the file can't be looked up at all (for a check whose answer
// doesn't matter then, since opening the file reports the reason).
std::optional<FileStatus> tryFileStatus(const std::string& path) noexcept;

// The path a chain of links ends at, every link followed (a relative link from its own folder).
// A path that is no link comes back as it is; a chain that loops fails with ELOOP. A link in a
// world-writable sticky folder (/tmp) that belongs neither to the caller nor to the folder's
// owner fails with EACCES, wherever it is met: at the end, or as a folder on the way.
std::string resolveLinks(const std::string& path);

// The descriptor a path stands for when it names one the process has open: /dev/stdout,
// /dev/stderr, /dev/fd/N, /proc/self/fd/N, or a link to one of them.
std::optional<int> descriptorPath(const std::string& path);

// Whether the process may create files in folder. Read-only mounts count, which file modes do
// not show to root.
bool canCreateIn(const std::string& folder) noexcept;

// Creates a folder (with mode 0777 less the umask); with parents, the missing folders above it
// too; never through a link the rule of resolveLinks refuses. Whether the folder is there afterwards is the
// answer: a caller that can't use it finds out on its first write, with the reason.
bool createFolder(const std::string& path, bool parents = false) noexcept;

// Removes a file; a missing file is no failure.
void removeFile(const std::string& path);
// The same on a path that is already failing, where only the first error counts: whether it
// could is the answer.
bool tryRemoveFile(const std::string& path) noexcept;

class PosixFile {
public:
    PosixFile() = default;
    // Closes without a report; close() reports a failed close.
    ~PosixFile();
    PosixFile(PosixFile&& other) noexcept;
    PosixFile& operator=(PosixFile&& other) noexcept;
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    // Never waits at the open, so a FIFO given by mistake can't hang the caller, and never makes
    // a terminal the process's own.
    static PosixFile openForReading(const std::string& path);
    // An existing file, device or FIFO, written where it is: nothing created or cut short.
    static PosixFile openForWriting(const std::string& path);
    // Removes whatever is at path (a failure to do so is not reported), then creates a new
    // empty file there: exclusively, so a link or file planted in between is refused, not used.
    static PosixFile createNew(const std::string& path, mode_t mode = 0666);
    // A descriptor the process already has, such as standard output: written, never closed.
    static PosixFile borrow(int fd, std::string name);

    bool isOpen() const noexcept { return fd_ >= 0; }
    // For a library that reads or writes the open file by itself; -1 when none is open.
    int descriptor() const noexcept { return fd_; }
    // The name given when it was opened, for messages.
    const std::string& path() const noexcept { return path_; }

    // Each writes all n bytes or throws: at the current position, or at offset.
    void write(const void* data, std::size_t n);
    void writeAt(const void* data, std::size_t n, std::int64_t offset);
    // Reads exactly n bytes at offset; fewer in the file is an error.
    void readAt(void* data, std::size_t n, std::int64_t offset) const;
    // Up to n bytes at offset, fewer where the file ends: the count read. For code that must not
    // throw (painting), a failure leaves the system's code in error and the count of the bytes
    // before it.
    std::size_t readUpTo(void* data, std::size_t n, std::int64_t offset, int& error) const noexcept;
    void resize(std::int64_t size);
    FileStatus status() const;
    void setMode(mode_t mode);
    // Gives the file an owner and group where the process may; returns whether it could.
    bool setOwner(uid_t owner, gid_t group) noexcept;
    void close();

private:
    friend class TemporaryFile;
    PosixFile(int fd, std::string path, bool owned)
        : fd_(fd)
        , owned_(owned)
        , path_(std::move(path)) {}
    int checkedFd(const char* action) const;

    int fd_ = -1;
    bool owned_ = true;
    std::string path_;
};

// The whole of the file at path, read to its end; a failure throws IoError. A pipe, a FIFO or a
// device is read as its writer gives it.
std::string readWholeFile(const std::string& path);
// The same for a file that may hold at most limit bytes: nothing when it holds more. A regular
// file is judged by its size, unread; anything else is read to one byte past the limit, so a
// stream that never ends (/dev/zero) ends the read there.
std::optional<std::string> readWholeFile(const std::string& path, std::size_t limit);

// Holds each of the standard descriptors 0, 1 and 2 that the process was started without on
// /dev/null, so that no file the process opens later takes its number (an output file opened as
// descriptor 2 would receive the error messages). The answer tells which were closed: bit fd
// for descriptor fd.
unsigned holdClosedStandardStreams() noexcept;

// A new file that becomes target only when it is complete. It is created beside the target
// under a short name of its own, exclusively and never through a link, and kept open until
// commit(); dropped without commit, it is removed. While it exists, SIGINT, SIGTERM and SIGHUP
// remove it before the process ends (see installTemporaryFileCleanup).
class TemporaryFile {
public:
    explicit TemporaryFile(std::string target);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    PosixFile& file() noexcept { return file_; }
    const PosixFile& file() const noexcept { return file_; }
    const std::string& path() const noexcept { return path_; }
    const std::string& target() const noexcept { return target_; }
    bool isPending() const noexcept { return file_.isOpen(); }

    // Gives the file the permissions, and where the process may the owner, of the file it
    // replaces (a new target keeps what the process's umask gave), closes it and moves it
    // onto the target. On failure the temporary file is removed and the target is untouched.
    void commit();
    // Closes and removes the file now.
    void discard() noexcept;

private:
    std::string target_;
    std::string path_;
    PosixFile file_;
    int slot_ = -1; // its place in the list the signal handler clears
};

// Makes SIGINT, SIGTERM and SIGHUP remove every pending temporary file, then end the process
// as the signal would have. A signal the process ignores (nohup) stays ignored.
void installTemporaryFileCleanup();

} // namespace bitloom
