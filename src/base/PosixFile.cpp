#include "PosixFile.h"

#include "Errors.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <random>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace bitloom {

namespace {

// The kernel's own limit on links followed in one lookup.
constexpr int kMaxLinks = 40;

FileStatus toStatus(const struct stat& st) {
    FileStatus s;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.mode = st.st_mode;
    s.owner = st.st_uid;
    s.group = st.st_gid;
    s.size = st.st_size;
    return s;
}

// The folder a path names its last part in: "." for a bare name.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The kernel follows a link in a world-writable sticky folder (/tmp) only for the link's owner
// or when the folder's owner owns the link (fs.protected_symlinks), so that a link planted there
// by another user can't redirect a write. Following links ourselves, we apply the same rule,
// whatever the system's setting.
void refuseForeignLink(const std::string& path, const struct stat& link) {
    struct stat folder;
    if (::stat(folderOf(path).c_str(), &folder) != 0)
        return; // nothing to protect: the write through it fails by itself
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    if (!shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid)
        return;
    throw IoError(
        EACCES, path, "follow the link",
        "it belongs to another user and lies in a folder anyone may write to, so it is not followed");
}

// What the link at path (of status link) holds, once the rule above lets it be followed.
std::string readLink(const std::string& path, const struct stat& link) {
    refuseForeignLink(path, link);
    std::string target(std::size_t(link.st_size > 0 ? link.st_size : PATH_MAX), '\0');
    for (;;) {
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0)
            throw IoError(errno, path, "read the link");
        if (std::size_t(n) < target.size()) {
            target.resize(std::size_t(n));
            return target;
        }
        target.resize(target.size() * 2); // the link changed meanwhile and grew
    }
}

// The target of the link at path, or nothing when path is no link (or nothing is there).
std::optional<std::string> linkTarget(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return std::nullopt;
    const std::string target = readLink(path, st);
    if (target.empty() || target[0] == '/')
        return target;
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? target : path.substr(0, slash + 1) + target;
}

// Walks path a part at a time as the kernel looks it up, following each link met on the way as
// the lookup would, and applies the rule above to every one of them: a link to a folder in the
// middle of a path redirects a write as well as a link at its end. The walk ends where a part is
// missing (a write creates it or fails there by itself) or after as many links as the kernel
// follows (the lookup itself then reports the loop).
void refuseForeignLinksOnTheWay(const std::string& path) {
    std::vector<std::string> ahead; // the parts still to walk, the next one last
    const auto pushParts = [&ahead](const std::string& p) {
        std::vector<std::string> parts;
        for (std::size_t at = 0; at <= p.size();) {
            std::size_t slash = p.find('/', at);
            if (slash == std::string::npos)
                slash = p.size();
            if (slash > at && p.compare(at, slash - at, ".") != 0)
                parts.push_back(p.substr(at, slash - at));
            at = slash + 1;
        }
        ahead.insert(ahead.end(), parts.rbegin(), parts.rend());
    };
    pushParts(path);
    // The folder reached so far, with no link left in it; empty for the working folder.
    std::string reached = !path.empty() && path[0] == '/' ? "/" : "";
    for (int links = 0; !ahead.empty();) {
        const std::string part = std::move(ahead.back());
        ahead.pop_back();
        const std::string next = reached.empty()         ? part
                                 : reached.back() == '/' ? reached + part
                                                         : reached + '/' + part;
        struct stat st;
        if (::lstat(next.c_str(), &st) != 0)
            return;
        if (!S_ISLNK(st.st_mode)) {
            reached = next;
            continue;
        }
        if (++links > kMaxLinks)
            return;
        const std::string target = readLink(next, st);
        if (target.empty())
            return;
        if (target[0] == '/')
            reached = "/";
        pushParts(target); // a relative target goes on from the link's own folder
    }
}

std::optional<int> descriptorNumber(const std::string& path) {
    if (path == "/dev/stdout")
        return 1;
    if (path == "/dev/stderr")
        return 2;
    const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/";
    for (const std::string& prefix : {std::string("/dev/fd/"), std::string("/proc/self/fd/"), own}) {
        if (path.compare(0, prefix.size(), prefix) != 0 || path.size() == prefix.size() ||
            path.size() - prefix.size() > 9)
            continue;
        int n = 0;
        for (std::size_t i = prefix.size(); i < path.size(); ++i) {
            if (path[i] < '0' || path[i] > '9')
                return std::nullopt;
            n = n * 10 + (path[i] - '0');
        }
        return n;
    }
    return std::nullopt;
}

// Pending temporary files, for the signal handler: fixed slots it can read without allocating
// or locking. A slot is free (0), being filled (1) or holds a path (2).
constexpr int kSlots = 16;
struct PendingSlot {
    std::atomic<int> state{0};
    char path[PATH_MAX];
};
PendingSlot pendingSlots[kSlots];
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots");

int registerPending(const std::string& path) noexcept {
    if (path.size() >= PATH_MAX)
        return -1; // too long for the system to have created it either
    for (int i = 0; i < kSlots; ++i) {
        int expected = 0;
        if (pendingSlots[i].state.compare_exchange_strong(expected, 1)) {
            std::memcpy(pendingSlots[i].path, path.c_str(), path.size() + 1);
            pendingSlots[i].state.store(2);
            return i;
        }
    }
    return -1; // more pending files than slots: this one is not removed on a signal
}

void unregisterPending(int slot) noexcept {
    if (slot >= 0)
        pendingSlots[slot].state.store(0);
}

extern "C" void removePendingAndReraise(int signal) {
    const int savedErrno = errno;
    for (PendingSlot& slot : pendingSlots)
        if (slot.state.load() == 2)
            ::unlink(slot.path);
    errno = savedErrno;
    // Ends the process as the signal would have, so the parent sees the signal.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Letters and digits for a temporary name, from the system's random source.
std::string randomLetters(std::size_t n) {
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string bytes(n, '\0');
    if (::getrandom(bytes.data(), n, GRND_NONBLOCK) != ssize_t(n)) {
        std::random_device device;
        for (char& c : bytes)
            c = static_cast<char>(device());
    }
    for (char& c : bytes)
        c = alphabet[static_cast<unsigned char>(c) % (sizeof alphabet - 1)];
    return bytes;
}

// Repeats a read or write until all n bytes are through, after a signal or a short count.
// transfer(done) moves the bytes from done on and returns what the system call returned. The
// answer is 0, or the system's error code (EIO when the file ends first).
template <class Transfer> int transferAll(std::size_t n, Transfer transfer) noexcept {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r = transfer(done);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return r < 0 ? errno : EIO;
        done += std::size_t(r);
    }
    return 0;
}

int openRetried(const std::string& path, int flags, mode_t mode) {
    int fd;
    do
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

bool FileStatus::isRegular() const noexcept {
    return S_ISREG(mode);
}

bool FileStatus::isDirectory() const noexcept {
    return S_ISDIR(mode);
}

bool FileStatus::isFifo() const noexcept {
    return S_ISFIFO(mode);
}

std::optional<FileStatus> fileStatus(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0)
        return toStatus(st);
    if (errno == ENOENT || errno == ENOTDIR)
        return std::nullopt;
    throw IoError(errno, path, "look up");
}

std::optional<FileStatus> tryFileStatus(const std::string& path) noexcept {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0)
        return toStatus(st);
    return std::nullopt;
}

std::string resolveLinks(const std::string& path) {
    std::string at = path;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        refuseForeignLinksOnTheWay(folderOf(at));
        std::optional<std::string> next = linkTarget(at);
        if (!next)
            return at;
        at = std::move(*next);
    }
    throw IoError(ELOOP, path, "follow the links of");
}

std::optional<int> descriptorPath(const std::string& path) {
    std::string at = path;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        if (const std::optional<int> fd = descriptorNumber(at))
            return fd;
        std::optional<std::string> next = linkTarget(at);
        if (!next)
            return std::nullopt;
        at = std::move(*next);
    }
    return std::nullopt; // a loop: resolveLinks reports it
}

void removeFile(const std::string& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        throw IoError(errno, path, "remove");
}

bool canCreateIn(const std::string& folder) noexcept {
    struct stat st;
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::access(folder.c_str(), W_OK | X_OK) == 0;
}

bool createFolder(const std::string& path, bool parents) noexcept {
    if (path.empty())
        return false;
    try {
        refuseForeignLinksOnTheWay(path);
    } catch (...) {
        return false; // the first write into it names the link
    }
    if (parents) {
        // Each folder on the way, from the top: "a/b/c" makes "a", "a/b", then "a/b/c".
        for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
             slash = path.find('/', slash + 1))
            if (::mkdir(path.substr(0, slash).c_str(), 0777) != 0 && errno != EEXIST)
                break;
    }
    struct stat st;
    return (::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) && ::stat(path.c_str(), &st) == 0 &&
           S_ISDIR(st.st_mode);
}

bool tryRemoveFile(const std::string& path) noexcept {
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

PosixFile::~PosixFile() {
    if (fd_ >= 0 && owned_)
        ::close(fd_);
}

PosixFile::PosixFile(PosixFile&& other) noexcept
    : fd_(other.fd_)
    , owned_(other.owned_)
    , path_(std::move(other.path_)) {
    other.fd_ = -1;
}

PosixFile& PosixFile::operator=(PosixFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0 && owned_)
            ::close(fd_);
        fd_ = other.fd_;
        owned_ = other.owned_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

PosixFile PosixFile::openForReading(const std::string& path) {
    const int fd = openRetried(path, O_RDONLY | O_NONBLOCK | O_NOCTTY, 0);
    if (fd < 0)
        throw IoError(errno, path, "open");
    return PosixFile(fd, path, true);
}

PosixFile PosixFile::openForWriting(const std::string& path) {
    const int fd = openRetried(path, O_WRONLY, 0);
    if (fd < 0)
        throw IoError(errno, path, "open");
    return PosixFile(fd, path, true);
}

PosixFile PosixFile::createNew(const std::string& path, mode_t mode) {
    ::unlink(path.c_str());
    const int fd = openRetried(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
    if (fd < 0)
        throw IoError(errno, path, "create");
    return PosixFile(fd, path, true);
}

PosixFile PosixFile::borrow(int fd, std::string name) {
    return PosixFile(fd, std::move(name), false);
}

int PosixFile::checkedFd(const char* action) const {
    if (fd_ < 0)
        throw IoError(EBADF, path_, action);
    return fd_;
}

void PosixFile::write(const void* data, std::size_t n) {
    const int fd = checkedFd("write");
    const char* p = static_cast<const char*>(data);
    if (const int error = transferAll(n, [&](std::size_t done) { return ::write(fd, p + done, n - done); }))
        throw IoError(error, path_, "write");
}

void PosixFile::writeAt(const void* data, std::size_t n, std::int64_t offset) {
    const int fd = checkedFd("write");
    const char* p = static_cast<const char*>(data);
    if (const int error = transferAll(n, [&](std::size_t done) {
            return ::pwrite(fd, p + done, n - done, off_t(offset + off_t(done)));
        }))
        throw IoError(error, path_, "write");
}

void PosixFile::readAt(void* data, std::size_t n, std::int64_t offset) const {
    const int fd = checkedFd("read");
    char* p = static_cast<char*>(data);
    if (const int error = transferAll(n, [&](std::size_t done) {
            return ::pread(fd, p + done, n - done, off_t(offset + off_t(done)));
        }))
        throw IoError(error, path_, "read");
}

std::size_t PosixFile::readUpTo(void* data, std::size_t n, std::int64_t offset, int& error) const noexcept {
    error = 0;
    char* p = static_cast<char*>(data);
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd_, p + got, n - got, off_t(offset + off_t(got)));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            error = errno;
            break;
        }
        if (r == 0)
            break;
        got += std::size_t(r);
    }
    return got;
}

void PosixFile::resize(std::int64_t size) {
    if (::ftruncate(checkedFd("write"), off_t(size)) != 0)
        throw IoError(errno, path_, "write");
}

FileStatus PosixFile::status() const {
    struct stat st;
    if (::fstat(checkedFd("look up"), &st) != 0)
        throw IoError(errno, path_, "look up");
    return toStatus(st);
}

void PosixFile::setMode(mode_t mode) {
    if (::fchmod(checkedFd("write"), mode) != 0)
        throw IoError(errno, path_, "write");
}

bool PosixFile::setOwner(uid_t owner, gid_t group) noexcept {
    if (fd_ < 0)
        return false;
    if (::fchown(fd_, owner, group) == 0)
        return true;
    // Without the right to give the file away, the group may still be one of the process's.
    return ::fchown(fd_, uid_t(-1), group) == 0;
}

void PosixFile::close() {
    const int fd = fd_;
    fd_ = -1;
    if (fd >= 0 && owned_ && ::close(fd) != 0 && errno != EINTR)
        throw IoError(errno, path_, "write");
}

namespace {

// The file at path read to its end, or nothing when it holds more than limit bytes. A stream (a
// pipe, a FIFO, a device) is read as it comes, waiting for its writer, to one byte past limit.
std::optional<std::string> readUpToLimit(const std::string& path, std::size_t limit) {
    const PosixFile file = PosixFile::openForReading(path);
    const FileStatus status = file.status();
    std::string data;
    if (status.isRegular()) {
        if (std::uint64_t(std::max<std::int64_t>(status.size, 0)) > limit)
            return std::nullopt; // too large, by its size alone
        data.reserve(std::size_t(std::max<std::int64_t>(status.size, 0)));
    } else {
        const int flags = ::fcntl(file.descriptor(), F_GETFL);
        if (flags != -1)
            ::fcntl(file.descriptor(), F_SETFL, flags & ~O_NONBLOCK);
    }
    char buffer[65536];
    while (data.size() <= limit) {
        const std::size_t wanted = std::min(sizeof buffer, limit + 1 - data.size());
        const ssize_t got = ::read(file.descriptor(), buffer, wanted);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw IoError(errno, path, "read");
        if (got == 0)
            break;
        data.append(buffer, std::size_t(got));
    }
    if (data.size() > limit)
        return std::nullopt;
    return data;
}

} // namespace

std::string readWholeFile(const std::string& path) {
    // A string can't hold that many bytes: the limit is never what ends the read.
    return *readUpToLimit(path, std::numeric_limits<std::size_t>::max() - 1);
}

std::optional<std::string> readWholeFile(const std::string& path, std::size_t limit) {
    return readUpToLimit(path, limit);
}

unsigned holdClosedStandardStreams() noexcept {
    unsigned closed = 0;
    for (int fd = 0; fd < 3; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        closed |= 1u << fd;
        // No O_CLOEXEC: a program the process starts gets the same held streams.
        const int held = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
    }
    return closed;
}

TemporaryFile::TemporaryFile(std::string target)
    : target_(std::move(target)) {
    // A short name in the target's own folder: the rename stays on one file system, and a
    // target name of the longest length the system allows still leaves room for it.
    const std::size_t slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
    // Replacing a file: its data is no more readable to others while it is written than after.
    const std::optional<FileStatus> old = fileStatus(target_);
    const mode_t mode = old && old->isRegular() ? (old->mode & 0666) : 0666;
    for (int attempt = 0;; ++attempt) {
        path_ = folder + "bitloom-" + randomLetters(8) + ".tmp";
        slot_ = registerPending(path_);
        const int fd = openRetried(path_, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
        if (fd >= 0) {
            file_ = PosixFile(fd, target_, true);
            break;
        }
        const int error = errno;
        unregisterPending(slot_);
        slot_ = -1;
        if (error != EEXIST || attempt == 100)
            throw IoError(error, target_, "create");
    }
}

TemporaryFile::~TemporaryFile() {
    discard();
}

void TemporaryFile::discard() noexcept {
    if (!file_.isOpen())
        return;
    file_ = PosixFile();
    tryRemoveFile(path_);
    unregisterPending(slot_);
    slot_ = -1;
}

void TemporaryFile::commit() {
    try {
        if (const std::optional<FileStatus> old = fileStatus(target_); old && old->isRegular()) {
            // The owner first: giving a file away clears its set-id bits, which the mode then sets.
            file_.setOwner(old->owner, old->group);
            file_.setMode(old->mode & 07777);
        }
        file_.close();
        if (::rename(path_.c_str(), target_.c_str()) != 0)
            throw IoError(errno, target_, "write");
    } catch (...) {
        file_ = PosixFile();
        tryRemoveFile(path_);
        unregisterPending(slot_);
        slot_ = -1;
        throw;
    }
    unregisterPending(slot_);
    slot_ = -1;
}

void installTemporaryFileCleanup() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action {};
        if (::sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
            continue;
        action = {};
        action.sa_handler = removePendingAndReraise;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace bitloom
