#include "PosixFile.h"

#include "Errors.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The target of the link at path, or nothing when path is no link (or nothing is there).
std::optional<std::string> linkTarget(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return std::nullopt;
    refuseForeignLink(path, st);
    std::string target(std::size_t(st.st_size > 0 ? st.st_size : PATH_MAX), '\0');
    for (;;) {
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0)
            throw IoError(errno, path, "read the link");
        if (std::size_t(n) < target.size()) {
            target.resize(std::size_t(n));
            break;
        }
        target.resize(target.size() * 2); // the link changed meanwhile and grew
    }
    if (target.empty() || target[0] == '/')
        return target;
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? target : path.substr(0, slash + 1) + target;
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

std::string readWholeFile(const std::string& path) {
    const PosixFile file = PosixFile::openForReading(path);
    std::string data;
    data.reserve(std::size_t(std::max<std::int64_t>(file.status().size, 0)));
    char buffer[65536];
    for (std::int64_t at = 0;;) {
        int error = 0;
        const std::size_t got = file.readUpTo(buffer, sizeof buffer, at, error);
        if (error != 0)
            throw IoError(error, path, "read");
        if (got == 0)
            return data;
        data.append(buffer, got);
        at += std::int64_t(got);
    }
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
