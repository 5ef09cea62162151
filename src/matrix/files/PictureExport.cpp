#include "PictureExport.h"

#include "GifWriter.h"

#include "base/Errors.h"
#include "base/OutputTarget.h"
#include "base/PosixFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace bitloom {

namespace {

bool isInk(Color c) {
    return luminance(c) < 128;
}

// The matrix's rows as ink bits, most significant bit leftmost, 1 = ink, padding bits 0. A bit
// plane is read a row at a time as it stands, inverted, or as a uniform row, depending on which
// of its two colours are ink; only a picture kept in colour goes pixel by pixel.
class InkRows {
public:
    explicit InkRows(const MatrixBitmap& matrix)
        : matrix_(matrix)
        , bytes_(std::size_t(matrix.Width() + 7) / 8) {
        if (matrix.isPlane()) {
            const bool zero = isInk(matrix.planeColor(0));
            const bool one = isInk(matrix.planeColor(1));
            mode_ = zero == one ? (one ? Mode::AllInk : Mode::NoInk) : (one ? Mode::Copy : Mode::Invert);
        }
    }

    std::size_t bytesPerRow() const noexcept { return bytes_; }

    // Writes bytesPerRow() bytes of row y into out.
    void row(int y, std::uint8_t* out) const {
        const std::uint8_t lastMask = static_cast<std::uint8_t>(0xFF00u >> ((matrix_.Width() - 1) % 8 + 1));
        switch (mode_) {
        case Mode::Copy:
            std::memcpy(out, matrix_.planeRow(y), bytes_);
            return;
        case Mode::Invert: {
            const std::uint8_t* in = matrix_.planeRow(y);
            for (std::size_t i = 0; i < bytes_; ++i)
                out[i] = static_cast<std::uint8_t>(~in[i]);
            break;
        }
        case Mode::NoInk:
            std::memset(out, 0, bytes_);
            return;
        case Mode::AllInk:
            std::memset(out, 0xFF, bytes_);
            break;
        case Mode::Pixels:
            std::memset(out, 0, bytes_);
            for (int x = 0; x < matrix_.Width(); ++x)
                if (isInk(matrix_.GetPixel(x, y)))
                    out[x >> 3] = static_cast<std::uint8_t>(out[x >> 3] | (0x80 >> (x & 7)));
            return;
        }
        out[bytes_ - 1] &= lastMask;
    }

private:
    enum class Mode { Copy, Invert, NoInk, AllInk, Pixels };
    const MatrixBitmap& matrix_;
    std::size_t bytes_;
    Mode mode_ = Mode::Pixels;
};

// Where the encoders put their bytes: a buffer handed on in pieces of about a megabyte, to a
// QByteArray or to a file, so that a file is written band by band whatever the picture's size.
class Output {
public:
    static constexpr std::size_t kChunk = std::size_t(1) << 20;

    explicit Output(QByteArray& bytes)
        : bytes_(&bytes) {}
    explicit Output(PosixFile& file)
        : file_(&file) {}

    // Room for n more bytes; the caller fills them and passes the count to advance().
    char* room(std::size_t n) {
        if (used_ + n > buffer_.size()) {
            flush();
            if (n > buffer_.size())
                buffer_.resize(std::max(n, kChunk));
        }
        return buffer_.data() + used_;
    }
    void advance(std::size_t n) noexcept { used_ += n; }
    void append(const char* data, std::size_t n) {
        std::memcpy(room(n), data, n);
        advance(n);
    }
    void append(const std::string& text) { append(text.data(), text.size()); }

    void flush() {
        if (used_ == 0)
            return;
        if (bytes_)
            bytes_->append(buffer_.data(), qsizetype(used_));
        else
            file_->write(buffer_.data(), used_);
        used_ = 0;
    }

private:
    QByteArray* bytes_ = nullptr;
    PosixFile* file_ = nullptr;
    std::vector<char> buffer_ = std::vector<char>(kChunk);
    std::size_t used_ = 0;
};

void put16(char* at, std::uint32_t v) {
    at[0] = char(v & 0xFF);
    at[1] = char((v >> 8) & 0xFF);
}

void put32(char* at, std::uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
}

// One bit per pixel, palette entry 0 black and 1 white, so a set bit in the file is background;
// rows bottom-up, each padded to four bytes with bits of 0.
constexpr std::size_t kBmpHeaderSize = 62;

std::size_t bmpRowBytes(const MatrixBitmap& m) {
    return std::size_t((m.Width() + 31) / 32) * 4;
}

std::size_t bmpSize(const MatrixBitmap& m) {
    return kBmpHeaderSize + bmpRowBytes(m) * std::size_t(m.Height());
}

void encodeBmp(const MatrixBitmap& m, Output& out) {
    const std::size_t rowBytes = bmpRowBytes(m);
    char header[kBmpHeaderSize] = {};
    header[0] = 'B';
    header[1] = 'M';
    put32(header + 2, std::uint32_t(bmpSize(m)));
    put32(header + 10, std::uint32_t(kBmpHeaderSize));
    put32(header + 14, 40);
    put32(header + 18, std::uint32_t(m.Width()));
    put32(header + 22, std::uint32_t(m.Height()));
    put16(header + 26, 1); // planes
    put16(header + 28, 1); // bits per pixel
    put32(header + 34, std::uint32_t(rowBytes * std::size_t(m.Height())));
    put32(header + 38, 2835); // 72 dots per inch
    put32(header + 42, 2835);
    put32(header + 46, 2); // colours used
    // Entry 0 stays black (0, 0, 0, 0); entry 1 is white.
    header[58] = header[59] = header[60] = char(0xFF);
    out.append(header, sizeof header);

    const InkRows ink(m);
    const std::size_t used = ink.bytesPerRow();
    // The last used byte keeps only the bits inside the picture; the rest of the row is 0.
    const std::uint8_t lastMask = static_cast<std::uint8_t>(0xFF00u >> ((m.Width() - 1) % 8 + 1));
    for (int y = m.Height() - 1; y >= 0; --y) {
        auto* row = reinterpret_cast<std::uint8_t*>(out.room(rowBytes));
        ink.row(y, row);
        for (std::size_t i = 0; i < used; ++i)
            row[i] = static_cast<std::uint8_t>(~row[i]);
        row[used - 1] &= lastMask;
        std::memset(row + used, 0, rowBytes - used);
        out.advance(rowBytes);
    }
}

std::string pbmHeader(const MatrixBitmap& m) {
    return "P4\n# Written by Bitloom\n" + std::to_string(m.Width()) + ' ' + std::to_string(m.Height()) + '\n';
}

void encodePbm(const MatrixBitmap& m, Output& out) {
    out.append(pbmHeader(m));
    const InkRows ink(m);
    for (int y = 0; y < m.Height(); ++y) {
        ink.row(y, reinterpret_cast<std::uint8_t*>(out.room(ink.bytesPerRow())));
        out.advance(ink.bytesPerRow());
    }
}

// X11's bitmap layout: twelve bytes a line, each "0x" and two lower-case digits, the leftmost
// pixel of every eight in bit 0.
constexpr std::size_t kXbmBytesPerLine = 12;

// "0xhh" for every byte value with its bits reversed, so a row of ink bits goes out as it is.
const std::array<std::array<char, 4>, 256>& xbmDigits() {
    static const std::array<std::array<char, 4>, 256> table = [] {
        std::array<std::array<char, 4>, 256> t{};
        static const char hex[] = "0123456789abcdef";
        for (int b = 0; b < 256; ++b) {
            int reversed = 0;
            for (int k = 0; k < 8; ++k)
                if (b & (1 << k))
                    reversed |= 0x80 >> k;
            t[std::size_t(b)] = {'0', 'x', hex[reversed >> 4], hex[reversed & 15]};
        }
        return t;
    }();
    return table;
}

std::string xbmHeader(const MatrixBitmap& m, const std::string& name) {
    return "#define " + name + "_width " + std::to_string(m.Width()) + "\n#define " + name + "_height " +
           std::to_string(m.Height()) + "\nstatic unsigned char " + name + "_bits[] = {";
}

void encodeXbm(const MatrixBitmap& m, const QString& name, Output& out) {
    out.append(xbmHeader(m, xbmIdentifier(name).toStdString()));
    const auto& digits = xbmDigits();
    const InkRows ink(m);
    std::vector<std::uint8_t> row(ink.bytesPerRow());
    std::size_t index = 0;
    // Each byte is at most ",\n   0xhh": 9 characters.
    for (int y = 0; y < m.Height(); ++y) {
        ink.row(y, row.data());
        char* p = out.room(row.size() * 9);
        char* const start = p;
        for (const std::uint8_t b : row) {
            if (index == 0) {
                std::memcpy(p, "\n   ", 4);
                p += 4;
            } else if (index % kXbmBytesPerLine == 0) {
                std::memcpy(p, ",\n   ", 5);
                p += 5;
            } else {
                std::memcpy(p, ", ", 2);
                p += 2;
            }
            std::memcpy(p, digits[b].data(), 4);
            p += 4;
            ++index;
        }
        out.advance(std::size_t(p - start));
    }
    out.append("};\n", 3);
}

void encode(const MatrixBitmap& m, PictureFormat format, const QString& name, Output& out) {
    switch (format) {
    case PictureFormat::Bmp:
        encodeBmp(m, out);
        break;
    case PictureFormat::Xbm:
        encodeXbm(m, name, out);
        break;
    case PictureFormat::Pbm:
        encodePbm(m, out);
        break;
    }
    out.flush();
}

[[noreturn]] void cannotWrite(const QString& path, const IoError& error) {
    const QString reason = QString::fromLocal8Bit(error.reason().c_str());
    throw Error(QStringLiteral("Cannot write file \"%1\". %2.")
                    .arg(QFileInfo(path).absoluteFilePath(), reason)
                    .toStdString());
}

} // namespace

const char* pictureFormatSuffix(PictureFormat format) noexcept {
    switch (format) {
    case PictureFormat::Bmp:
        return "bmp";
    case PictureFormat::Xbm:
        return "xbm";
    case PictureFormat::Pbm:
        return "pbm";
    }
    return "";
}

bool pictureFormatForPath(const QString& path, PictureFormat& format) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (PictureFormat f : {PictureFormat::Bmp, PictureFormat::Xbm, PictureFormat::Pbm})
        if (suffix == QLatin1String(pictureFormatSuffix(f))) {
            format = f;
            return true;
        }
    return false;
}

QString xbmIdentifier(const QString& name) {
    QString id;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool keep =
            (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
        // A character outside ASCII is one underscore, not one per UTF-16 unit.
        if (c.isLowSurrogate())
            continue;
        id += keep ? c : QLatin1Char('_');
    }
    if (id.isEmpty())
        return QStringLiteral("image");
    if (id.front().isDigit())
        id.prepend(QLatin1String("image_"));
    return id;
}

QByteArray bmpBytes(const MatrixBitmap& matrix) {
    QByteArray bytes;
    bytes.reserve(qsizetype(bmpSize(matrix)));
    Output out(bytes);
    encode(matrix, PictureFormat::Bmp, QString(), out);
    return bytes;
}

QByteArray xbmBytes(const MatrixBitmap& matrix, const QString& name) {
    QByteArray bytes;
    // Every value is "0xhh" after ", " or, at the start of a line, after ",\n   ".
    const std::size_t values = std::size_t((matrix.Width() + 7) / 8) * std::size_t(matrix.Height());
    bytes.reserve(qsizetype(xbmHeader(matrix, xbmIdentifier(name).toStdString()).size() + 6 * values +
                            3 * (values / kXbmBytesPerLine + 1) + 3));
    Output out(bytes);
    encode(matrix, PictureFormat::Xbm, name, out);
    return bytes;
}

QByteArray pbmBytes(const MatrixBitmap& matrix) {
    QByteArray bytes;
    bytes.reserve(
        qsizetype(pbmHeader(matrix).size() + std::size_t(matrix.stride()) * std::size_t(matrix.Height())));
    Output out(bytes);
    encode(matrix, PictureFormat::Pbm, QString(), out);
    return bytes;
}

void writePicture(PosixFile& file, const MatrixBitmap& matrix, PictureFormat format, const QString& name) {
    Output out(file);
    encode(matrix, format, name, out);
}

void writePictureFile(const QString& path, const MatrixBitmap& matrix, PictureFormat format) {
    writePictureFile(QFile::encodeName(path), matrix, format);
}

void writePictureFile(const QByteArray& localPath, const MatrixBitmap& matrix, PictureFormat format) {
    const QString path = QFile::decodeName(localPath);
    const QString name = QFileInfo(path).completeBaseName();
    try {
        OutputTarget(localPath.toStdString()).write([&](PosixFile& out) {
            writePicture(out, matrix, format, name);
        });
    } catch (const IoError& e) {
        cannotWrite(path, e);
    }
}

void writeAnimatedGif(const QByteArray& localPath, const std::vector<MatrixBitmap>& frames,
                      const std::vector<int>& delaysMs) {
    const QByteArray bytes = animatedGifBytes(frames, delaysMs);
    try {
        OutputTarget(localPath.toStdString()).write([&](PosixFile& out) {
            out.write(bytes.constData(), std::size_t(bytes.size()));
        });
    } catch (const IoError& e) {
        cannotWrite(QFile::decodeName(localPath), e);
    }
}

void writePictureFile(const QString& path, const MatrixBitmap& matrix) {
    PictureFormat format = PictureFormat::Bmp;
    if (!pictureFormatForPath(path, format))
        throw Error(
            QStringLiteral("Cannot write file \"%1\". A picture is saved as a .bmp, .xbm or .pbm file.")
                .arg(QFileInfo(path).absoluteFilePath())
                .toStdString());
    writePictureFile(path, matrix, format);
}

} // namespace bitloom
