#include "CodeTextFile.h"

#include "base/Errors.h"

#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <new>
#include <vector>

namespace bitloom {

namespace {
constexpr std::size_t kChunk = 1 << 20;
}

CodeTextFile::CodeTextFile(const std::string& path)
    : file_(PosixFile::openForReading(path)) {
    const FileStatus info = file_.status();
    if (!info.isRegular())
        throw IoError(EINVAL, path, "open");
    size_ = std::uint64_t(info.size);
}

void CodeTextFile::writeExport(PosixFile& out) const {
    if (empty())
        return;
    std::vector<char> buffer(std::size_t(std::min<std::uint64_t>(kChunk, size_)));
    for (std::uint64_t pos = 0; pos < size_;) {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(buffer.size(), size_ - pos));
        file_.readAt(buffer.data(), n, std::int64_t(pos));
        out.write(buffer.data(), n);
        pos += n;
    }
}

QString CodeTextFile::copyAllText() const {
    const std::string bytes = read(0, copyAllSize());
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

std::string CodeTextFile::read(std::uint64_t pos, std::uint64_t n) const {
    if (pos >= size_)
        return {};
    std::string bytes(std::size_t(std::min(n, size_ - pos)), '\0');
    if (!bytes.empty())
        file_.readAt(bytes.data(), bytes.size(), std::int64_t(pos));
    return bytes;
}

QString CodeTextFile::copyAllQuestion(std::uint64_t bytes) {
    const QLocale c = QLocale::c();
    return QStringLiteral("The code is %1 (%2 bytes). Copy all of it to the clipboard?")
        .arg(c.formattedDataSize(qint64(bytes), 1, QLocale::DataSizeTraditionalFormat),
             c.toString(qulonglong(bytes)));
}

} // namespace bitloom
