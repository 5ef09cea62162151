#include "BmpReader.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace bitloom {

namespace {

constexpr std::uint64_t kFileHeaderSize = 14;
constexpr std::size_t kLargestInfoHeader = 124;

enum Compression : std::uint32_t {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitFields = 3,
    kJpeg = 4,
    kPng = 5,
    kAlphaBitFields = 6
};

std::uint16_t u16(const std::uint8_t* p) noexcept {
    return std::uint16_t(p[0] | p[1] << 8);
}
std::uint32_t u32(const std::uint8_t* p) noexcept {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// The luminance rule of the one-bit reduction, without the division.
bool isInk(int r, int g, int b) noexcept {
    return 21 * r + 71 * g + 8 * b < 128 * 100;
}

// One colour channel of a 16 or 32-bit pixel. The mask's value range is brought to 0..255 as
// Qt's reader does it: a channel wider than 8 bits keeps its top 8 bits, a narrower one is
// multiplied by 256 / (its largest value + 1), so that 5 bits give 0, 8, ..., 248.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t scale = 0;

    explicit Channel(std::uint32_t m = 0) noexcept
        : mask(m) {
        std::uint32_t range = m;
        while (range >= 0x100 || (range != 0 && (range & 1) == 0)) {
            range >>= 1;
            ++shift;
        }
        scale = 256 / (range + 1);
    }
    int operator()(std::uint32_t pixel) const noexcept { return int(((pixel & mask) >> shift) * scale); }
};

struct Header {
    std::uint64_t fileSize = 0;
    std::uint32_t infoSize = 0;
    std::int64_t width = 0;
    std::int64_t height = 0; // positive; topDown says the row order
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = kRgb;
    std::uint64_t dataOffset = 0;
    Channel red, green, blue;
    // Indexed pictures: whether each index is ink, beyond the palette black and so ink; and its
    // grey level for the preparation.
    std::array<bool, 256> inkIndex{};
    std::array<std::uint8_t, 256> greyIndex{};
};

QString bytes(std::uint64_t n) {
    return n == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(n);
}

[[noreturn]] void truncated(const InputFile& file, const QString& what, std::uint64_t end) {
    file.refuse(QStringLiteral("The file is truncated: %1 needs %2, but the file holds only %3.")
                    .arg(what, bytes(end), bytes(file.size())));
}

Header readHeader(const InputFile& file) {
    Header h;
    h.fileSize = file.size();
    if (h.fileSize < kFileHeaderSize + 4)
        truncated(file, QStringLiteral("the BMP header"), kFileHeaderSize + 4);

    std::uint8_t head[kFileHeaderSize + kLargestInfoHeader + 16] = {};
    file.readAt(0, head, kFileHeaderSize + 4);
    const std::uint32_t offBits = u32(head + 10);
    h.infoSize = u32(head + 14);
    const bool core = h.infoSize == 12;
    const bool os2 = h.infoSize == 16 || h.infoSize == 64;
    if (!(core || os2 || h.infoSize == 40 || h.infoSize == 52 || h.infoSize == 56 || h.infoSize == 108 ||
          h.infoSize == 124))
        file.refuse(QStringLiteral("Its BMP header size, %1, is none of the sizes Bitloom reads "
                                   "(12, 16, 40, 52, 56, 64, 108, 124).")
                        .arg(h.infoSize));
    const std::uint64_t headersEnd = kFileHeaderSize + h.infoSize;
    if (h.fileSize < headersEnd)
        truncated(file, QStringLiteral("its %1-byte BMP header").arg(h.infoSize), headersEnd);
    file.readAt(kFileHeaderSize, head + kFileHeaderSize, h.infoSize);
    const std::uint8_t* info = head + kFileHeaderSize;

    std::int64_t height = 0;
    int planes = 0;
    if (core) {
        h.width = u16(info + 4);
        height = u16(info + 6);
        planes = u16(info + 8);
        h.bitCount = u16(info + 10);
    } else {
        h.width = std::int32_t(u32(info + 4));
        height = std::int32_t(u32(info + 8));
        planes = u16(info + 12);
        h.bitCount = u16(info + 14);
        h.compression = h.infoSize >= 20 ? u32(info + 16) : kRgb;
    }
    h.topDown = height < 0;
    h.height = height < 0 ? -height : height;
    if (h.width < MatrixBitmap::kMinSide || h.width > MatrixBitmap::kMaxSide ||
        h.height < MatrixBitmap::kMinSide || h.height > MatrixBitmap::kMaxSide)
        file.refuse(
            QStringLiteral("The picture is %1 x %2 pixels; the matrix takes 1 to 32767 pixels a side.")
                .arg(h.width)
                .arg(height));
    if (planes != 1)
        file.refuse(QStringLiteral("Its BMP header gives %1 colour planes instead of 1.").arg(planes));
    // A BMP may wrap a whole JPEG or PNG file (made for printers); such files give 0 bits per
    // pixel, so they are named before the depth is judged. OS/2 headers use these numbers for
    // other methods, refused below.
    if (!core && !os2 && (h.compression == kJpeg || h.compression == kPng))
        file.refuse(
            QStringLiteral("It is a BMP file that holds %1 data, a kind of BMP Bitloom does not read.")
                .arg(h.compression == kJpeg ? QStringLiteral("JPEG") : QStringLiteral("PNG")));
    const int bits = h.bitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        file.refuse(
            QStringLiteral("%1 bits per pixel is not a BMP colour depth (1, 4, 8, 16, 24 or 32).").arg(bits));
    const std::uint32_t c = h.compression;
    const bool fits = c == kRgb || (c == kRle8 && bits == 8) || (c == kRle4 && bits == 4) ||
                      ((c == kBitFields || c == kAlphaBitFields) && (bits == 16 || bits == 32) && !os2);
    if (!fits)
        file.refuse(
            QStringLiteral("Its BMP compression method %1 with %2 bit%3 per pixel is not one Bitloom reads.")
                .arg(c)
                .arg(bits)
                .arg(bits == 1 ? QString() : QStringLiteral("s")));

    // Masks: inside the larger headers, else right after a 40-byte one.
    std::uint64_t paletteStart = headersEnd;
    if (bits == 16) {
        h.red = Channel(0x7C00);
        h.green = Channel(0x03E0);
        h.blue = Channel(0x001F);
    } else if (bits == 32) {
        h.red = Channel(0xFF0000);
        h.green = Channel(0x00FF00);
        h.blue = Channel(0x0000FF);
    }
    if (c == kBitFields || c == kAlphaBitFields) {
        const std::uint8_t* masks = info + 40;
        if (h.infoSize == 40) {
            const std::uint64_t maskBytes = c == kAlphaBitFields ? 16 : 12;
            paletteStart += maskBytes;
            if (h.fileSize < paletteStart)
                truncated(file, QStringLiteral("the header with its colour masks"), paletteStart);
            file.readAt(headersEnd, head + headersEnd, maskBytes);
        }
        h.red = Channel(u32(masks));
        h.green = Channel(u32(masks + 4));
        h.blue = Channel(u32(masks + 8));
    }

    // Palette: 3 bytes an entry after the OS/2 1.x header, 4 after the others.
    h.inkIndex.fill(true);
    if (bits <= 8) {
        const std::uint32_t most = 1u << bits;
        std::uint32_t used = core || h.infoSize < 36 ? 0 : u32(info + 32);
        if (used == 0 || used > most)
            used = most;
        const std::uint64_t entry = core ? 3 : 4;
        const std::uint64_t paletteEnd = paletteStart + used * entry;
        if (h.fileSize < paletteEnd)
            truncated(file, QStringLiteral("its palette of %1 colours").arg(used), paletteEnd);
        std::uint8_t palette[256 * 4];
        file.readAt(paletteStart, palette, std::size_t(used * entry));
        for (std::uint32_t i = 0; i < used; ++i) {
            const std::uint8_t* e = palette + i * entry;
            h.inkIndex[i] = isInk(e[2], e[1], e[0]);
            h.greyIndex[i] = std::uint8_t(luminance(e[2], e[1], e[0]));
        }
        paletteStart = paletteEnd;
    }

    // Pixel data: where the file header says, or right after the palette when it says 0.
    h.dataOffset = offBits == 0 ? paletteStart : offBits;
    if (h.dataOffset < headersEnd)
        file.refuse(QStringLiteral("Its pixel data offset, %1, lies inside the BMP header, which ends at %2.")
                        .arg(h.dataOffset)
                        .arg(headersEnd));
    if (h.dataOffset >= h.fileSize)
        file.refuse(QStringLiteral("Its pixel data offset, %1, lies beyond the end of the file (%2).")
                        .arg(h.dataOffset)
                        .arg(bytes(h.fileSize)));
    return h;
}

// The matrix row that the n-th row of the file fills.
int matrixRow(const Header& h, std::int64_t n) noexcept {
    return int(h.topDown ? n : h.height - 1 - n);
}

// Sets the bit of every ink pixel of a row of packed pixels; the row of the matrix starts all 0.
template <class InkAt> void packRow(std::uint8_t* dst, int width, InkAt inkAt) {
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        unsigned byte = 0;
        for (int i = 0; i < 8; ++i)
            byte = byte << 1 | unsigned(inkAt(x + i));
        dst[x >> 3] = std::uint8_t(byte);
    }
    if (x < width) {
        unsigned byte = 0;
        for (int i = 0; x + i < width; ++i)
            byte |= unsigned(inkAt(x + i)) << (7 - i);
        dst[x >> 3] = std::uint8_t(byte);
    }
}

void decodeRow(const Header& h, const std::uint8_t* src, std::uint8_t* dst, int stride,
               std::uint8_t lastMask) {
    const int width = int(h.width);
    switch (h.bitCount) {
    case 1: {
        const std::uint8_t inkZero = h.inkIndex[0] ? 0xFF : 0x00;
        const std::uint8_t inkOne = h.inkIndex[1] ? 0xFF : 0x00;
        if (inkOne == 0xFF && inkZero == 0x00)
            std::memcpy(dst, src, std::size_t(stride));
        else
            for (int i = 0; i < stride; ++i)
                dst[i] = std::uint8_t((src[i] & inkOne) | (~src[i] & inkZero));
        dst[stride - 1] &= lastMask;
        break;
    }
    case 4:
        packRow(dst, width, [&](int x) { return h.inkIndex[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15]; });
        break;
    case 8:
        packRow(dst, width, [&](int x) { return h.inkIndex[src[x]]; });
        break;
    case 16:
        packRow(dst, width, [&](int x) {
            const std::uint32_t p = u16(src + 2 * x);
            return isInk(h.red(p), h.green(p), h.blue(p));
        });
        break;
    case 24:
        packRow(dst, width, [&](int x) {
            const std::uint8_t* p = src + 3 * x;
            return isInk(p[2], p[1], p[0]);
        });
        break;
    case 32:
        packRow(dst, width, [&](int x) {
            const std::uint32_t p = u32(src + 4 * x);
            return isInk(h.red(p), h.green(p), h.blue(p));
        });
        break;
    default: // refused before any row is read
        std::memset(dst, 0, std::size_t(stride));
        break;
    }
}

std::uint64_t uncompressedRowBytes(const Header& h) {
    return (std::uint64_t(h.width) * std::uint64_t(h.bitCount) + 31) / 32 * 4;
}

// Where the pixel rows of an uncompressed BMP lie: a stored row's length, the bytes of the last row
// that hold pixels (its padding may be missing, its pixels may not) and all the bytes needed.
struct UncompressedRows {
    std::uint64_t rowBytes;
    std::uint64_t lastRowBytes;
    std::uint64_t need;
};

// The rows, once the file is known to hold every row's pixels; refuses a file cut short.
UncompressedRows checkedUncompressedRows(const InputFile& file, const Header& h) {
    UncompressedRows rows;
    rows.rowBytes = uncompressedRowBytes(h);
    rows.lastRowBytes = (std::uint64_t(h.width) * std::uint64_t(h.bitCount) + 7) / 8;
    rows.need = rows.rowBytes * std::uint64_t(h.height - 1) + rows.lastRowBytes;
    if (h.fileSize - h.dataOffset < rows.need)
        file.refuse(QStringLiteral("The file is truncated: the pixel data needs %1 from offset %2, "
                                   "but the file holds only %3.")
                        .arg(bytes(rows.need))
                        .arg(h.dataOffset)
                        .arg(bytes(h.fileSize)));
    return rows;
}

MatrixBitmap readUncompressed(const InputFile& file, const Header& h) {
    const auto [rowBytes, lastRowBytes, need] = checkedUncompressedRows(file, h);

    // Every row is decoded whole into its place, so the plane needs no clearing first.
    MatrixBitmap matrix;
    matrix.resetForOverwrite(int(h.width), int(h.height));
    const int stride = matrix.stride();
    const std::uint8_t lastMask = matrix.lastByteMask();
    InputStream stream(file, h.dataOffset, h.dataOffset + need);
    for (std::int64_t n = 0; n < h.height; ++n) {
        const std::uint8_t* row = stream.take(std::size_t(lastRowBytes));
        if (row == nullptr) // cannot happen after the size check, unless the file shrank
            file.refuse(QStringLiteral("The file became shorter while it was being read."));
        decodeRow(h, row, matrix.planeRow(matrixRow(h, n)), stride, lastMask);
        if (n + 1 < h.height)
            stream.skip(rowBytes - lastRowBytes);
    }
    return matrix;
}

// RLE8 and RLE4. Runs are handed to setPixel(x, matrix row, index) pixel by pixel; a run or
// literal past the right edge is cut off, a delta or an end of line beyond the last row ends the
// picture.
template <class SetPixel> void decodeRunLength(const InputFile& file, const Header& h, SetPixel setPixel) {
    const bool four = h.compression == kRle4;
    InputStream stream(file, h.dataOffset, h.fileSize);
    std::int64_t x = 0;
    std::int64_t n = 0; // file row
    auto put = [&](unsigned index) {
        if (x < h.width && n < h.height)
            setPixel(int(x), matrixRow(h, n), index & 0xFF);
        ++x;
    };
    while (n < h.height) {
        const std::uint8_t* pair = stream.take(2);
        if (pair == nullptr) {
            if (n == h.height - 1 && x >= h.width)
                break; // the last row is complete; only the end mark is missing
            file.refuse(
                QStringLiteral("The file is truncated: its compressed pixel data ends in row %1 of %2.")
                    .arg(n + 1)
                    .arg(h.height));
        }
        const unsigned count = pair[0];
        const unsigned value = pair[1];
        if (count > 0) {
            if (x >= h.width) {
                x += count;
                continue;
            }
            for (unsigned i = 0; i < count; ++i)
                put(four ? ((i & 1) ? value & 15 : value >> 4) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++n;
        } else if (value == 1) { // end of picture
            break;
        } else if (value == 2) { // delta
            const std::uint8_t* d = stream.take(2);
            if (d == nullptr)
                file.refuse(
                    QStringLiteral("The file is truncated: its compressed pixel data ends in row %1 of %2.")
                        .arg(n + 1)
                        .arg(h.height));
            x += d[0];
            n += d[1];
        } else { // a literal run of `value` pixels, padded to an even number of bytes
            const std::size_t dataBytes = four ? (value + 1) / 2 : value;
            const std::size_t padded = (dataBytes + 1) & ~std::size_t(1);
            const std::uint8_t* literal = stream.take(padded);
            if (literal == nullptr)
                literal = stream.take(dataBytes); // tolerate a missing pad byte at the very end
            if (literal == nullptr)
                file.refuse(
                    QStringLiteral("The file is truncated: its compressed pixel data ends in row %1 of %2.")
                        .arg(n + 1)
                        .arg(h.height));
            for (unsigned i = 0; i < value; ++i)
                put(four ? ((i & 1) ? literal[i / 2] & 15 : literal[i / 2] >> 4) : literal[i]);
        }
    }
}

// The runs into the one-bit rows.
MatrixBitmap readRunLength(const InputFile& file, const Header& h) {
    MatrixBitmap matrix(int(h.width), int(h.height));
    decodeRunLength(file, h, [&](int x, int y, unsigned index) {
        if (h.inkIndex[index]) {
            std::uint8_t* row = matrix.planeRow(y);
            row[x >> 3] = std::uint8_t(row[x >> 3] | (0x80 >> (x & 7)));
        }
    });
    return matrix;
}

// The grey levels of a row of the file, for the preparation.
void decodeGreyRow(const Header& h, const std::uint8_t* src, std::uint8_t* dst) {
    const int width = int(h.width);
    switch (h.bitCount) {
    case 1:
        for (int x = 0; x < width; ++x)
            dst[x] = h.greyIndex[(src[x >> 3] >> (7 - (x & 7))) & 1];
        break;
    case 4:
        for (int x = 0; x < width; ++x)
            dst[x] = h.greyIndex[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
        break;
    case 8:
        for (int x = 0; x < width; ++x)
            dst[x] = h.greyIndex[src[x]];
        break;
    case 16:
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = u16(src + 2 * x);
            dst[x] = std::uint8_t(luminance(h.red(p), h.green(p), h.blue(p)));
        }
        break;
    case 24:
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = src + 3 * x;
            dst[x] = std::uint8_t(luminance(p[2], p[1], p[0]));
        }
        break;
    case 32:
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = u32(src + 4 * x);
            dst[x] = std::uint8_t(luminance(h.red(p), h.green(p), h.blue(p)));
        }
        break;
    default:
        std::memset(dst, 255, std::size_t(width));
        break;
    }
}

void readUncompressedGrey(const InputFile& file, const Header& h, GreyRowSink& sink) {
    const auto [rowBytes, lastRowBytes, need] = checkedUncompressedRows(file, h);
    sink.begin(int(h.width), int(h.height), false);
    std::vector<std::uint8_t> grey(std::size_t(h.width));
    InputStream stream(file, h.dataOffset, h.dataOffset + need);
    for (std::int64_t n = 0; n < h.height; ++n) {
        const std::uint8_t* row = stream.take(std::size_t(lastRowBytes));
        if (row == nullptr)
            file.refuse(QStringLiteral("The file became shorter while it was being read."));
        decodeGreyRow(h, row, grey.data());
        sink.row(matrixRow(h, n), grey.data(), nullptr);
        if (n + 1 < h.height)
            stream.skip(rowBytes - lastRowBytes);
    }
}

} // namespace

void readBmpGrey(const InputFile& file, GreyRowSink& sink) {
    const Header h = readHeader(file);
    if (h.compression != kRle8 && h.compression != kRle4)
        return readUncompressedGrey(file, h, sink);
    // Run-length data may visit the rows in any order and skips pixels (background, white): its
    // levels are gathered whole, a byte a pixel, then handed on.
    std::vector<std::uint8_t> grey(std::size_t(h.width) * std::size_t(h.height), 255);
    decodeRunLength(file, h, [&](int x, int y, unsigned index) {
        grey[std::size_t(y) * std::size_t(h.width) + std::size_t(x)] = h.greyIndex[index];
    });
    sink.begin(int(h.width), int(h.height), false);
    for (int y = 0; y < int(h.height); ++y)
        sink.row(y, grey.data() + std::size_t(y) * std::size_t(h.width), nullptr);
}

bool isBmpSignature(const std::uint8_t* head, std::size_t n) noexcept {
    return n >= 2 && head[0] == 'B' && head[1] == 'M';
}

PictureFacts readBmpFacts(const InputFile& file) {
    const Header h = readHeader(file);
    return {QStringLiteral("BMP"), int(h.width), int(h.height), h.bitCount};
}

MatrixBitmap readBmp(const InputFile& file) {
    const Header h = readHeader(file);
    if (h.compression == kRle8 || h.compression == kRle4)
        return readRunLength(file, h);
    return readUncompressed(file, h);
}

} // namespace bitloom
