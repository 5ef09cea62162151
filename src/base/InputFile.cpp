#include "InputFile.h"

#include "Errors.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace bitloom {

namespace {

QString systemReason(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

namespace {

QString sentence(const QString& reason) {
    return reason.endsWith(QLatin1Char('.')) ? reason : reason + QLatin1Char('.');
}

} // namespace

FileError::FileError(const QString& path, const QString& reason)
    : Error(QStringLiteral("Cannot open file \"%1\". %2").arg(path, sentence(reason)).toStdString())
    , path_(path)
    , reason_(sentence(reason)) {}

void cannotOpenFile(const QString& path, const QString& reason) {
    throw FileError(path, reason);
}

InputFile::InputFile(const QString& path)
    : InputFile(QFile::encodeName(path)) {}

InputFile::InputFile(const QByteArray& localPath)
    : path_(QFileInfo(QFile::decodeName(localPath)).absoluteFilePath()) {
    FileStatus status;
    try {
        file_ = PosixFile::openForReading(localPath.toStdString());
        status = file_.status();
    } catch (const IoError& e) {
        refuse(systemReason(e.code()));
    }
    if (!status.isRegular()) {
        file_ = PosixFile();
        if (status.isDirectory())
            refuse(systemReason(EISDIR));
        refuse(status.isFifo() ? QStringLiteral("It is a FIFO, not a regular file.")
                               : QStringLiteral("It is a device, not a regular file."));
    }
    size_ = std::uint64_t(status.size);
}

void InputFile::readAt(std::uint64_t offset, void* data, std::size_t n) const {
    int error = 0;
    const std::size_t got = file_.readUpTo(data, n, std::int64_t(offset), error);
    if (error != 0)
        refuse(systemReason(error));
    if (got < n)
        refuse(QStringLiteral("The file became shorter while it was being read."));
}

std::string InputFile::readAll() const {
    std::string data(std::size_t(size_), '\0');
    readAt(0, data.data(), data.size());
    return data;
}

InputStream::InputStream(const InputFile& file, std::uint64_t begin, std::uint64_t end)
    : file_(file)
    , filePos_(begin)
    , end_(std::max(begin, end))
    , buffer_(new std::uint8_t[kBufferSize]) {}

const std::uint8_t* InputStream::take(std::size_t n) {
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

void InputStream::skip(std::uint64_t n) {
    n = std::min(n, remaining());
    const std::size_t buffered = fill_ - next_;
    if (n <= buffered) {
        next_ += std::size_t(n);
        return;
    }
    filePos_ += n - buffered;
    next_ = fill_ = 0;
}

InputScanner::InputScanner(const InputFile& file, std::uint64_t begin)
    : stream_(file, begin, file.size()) {}

bool InputScanner::refill() {
    const std::size_t n = std::size_t(std::min<std::uint64_t>(stream_.remaining(), InputStream::kBufferSize));
    if (n == 0)
        return false;
    next_ = stream_.take(n);
    end_ = next_ + n;
    return true;
}

} // namespace bitloom
