#include "PictureFile.h"

#include "Errors.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bitloom {

namespace {

QString systemReason(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

void cannotOpenPicture(const QString& path, const QString& reason) {
    QString text = QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason);
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    throw Error(text.toStdString());
}

PictureFile::PictureFile(const QString& path)
    : path_(QFileInfo(path).absoluteFilePath()) {
    const QByteArray name = QFile::encodeName(path);
    do
        fd_ = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0)
        refuse(systemReason(errno));
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        const int error = errno;
        ::close(fd_);
        fd_ = -1;
        refuse(systemReason(error));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        if (S_ISDIR(st.st_mode))
            refuse(systemReason(EISDIR));
        refuse(S_ISFIFO(st.st_mode) ? QStringLiteral("It is a FIFO, not a regular file.")
                                    : QStringLiteral("It is a device, not a regular file."));
    }
    size_ = std::uint64_t(st.st_size);
}

PictureFile::~PictureFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

void PictureFile::readAt(std::uint64_t offset, void* data, std::size_t n) const {
    auto* out = static_cast<char*>(data);
    while (n > 0) {
        const ssize_t got = ::pread(fd_, out, n, off_t(offset));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            refuse(systemReason(errno));
        }
        if (got == 0)
            refuse(QStringLiteral("The file became shorter while it was being read."));
        out += got;
        offset += std::uint64_t(got);
        n -= std::size_t(got);
    }
}

PictureStream::PictureStream(const PictureFile& file, std::uint64_t begin, std::uint64_t end)
    : file_(file)
    , filePos_(begin)
    , end_(std::max(begin, end))
    , buffer_(new std::uint8_t[kBufferSize]) {}

const std::uint8_t* PictureStream::take(std::size_t n) {
    if (n > kBufferSize || remaining() < n)
        return nullptr;
    if (fill_ - next_ < n) {
        const std::size_t kept = fill_ - next_;
        std::memmove(buffer_.get(), buffer_.get() + next_, kept);
        const std::size_t want = std::size_t(std::min<std::uint64_t>(kBufferSize - kept, end_ - filePos_));
        file_.readAt(filePos_, buffer_.get() + kept, want);
        filePos_ += want;
        next_ = 0;
        fill_ = kept + want;
    }
    const std::uint8_t* p = buffer_.get() + next_;
    next_ += n;
    return p;
}

void PictureStream::skip(std::uint64_t n) {
    n = std::min(n, remaining());
    const std::size_t buffered = fill_ - next_;
    if (n <= buffered) {
        next_ += std::size_t(n);
        return;
    }
    filePos_ += n - buffered;
    next_ = fill_ = 0;
}

PictureScanner::PictureScanner(const PictureFile& file, std::uint64_t begin)
    : stream_(file, begin, file.size()) {}

bool PictureScanner::refill() {
    const std::size_t n =
        std::size_t(std::min<std::uint64_t>(stream_.remaining(), PictureStream::kBufferSize));
    if (n == 0)
        return false;
    next_ = stream_.take(n);
    end_ = next_ + n;
    return true;
}

} // namespace bitloom
