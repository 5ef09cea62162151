#include "PngCheck.h"

#include "matrix/MatrixBitmap.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <vector>
#include <zlib.h>

namespace bitloom {

namespace {

std::uint32_t bigEndian32(const std::uint8_t* p) noexcept {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
           std::uint32_t(p[3]);
}

// Rows and their lengths in the order the inflated data holds them.
std::vector<std::pair<std::uint64_t, std::uint64_t>> rowRuns(const PngHeader& h) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> runs; // (row count, bytes a row)
    if (!h.interlaced) {
        runs.emplace_back(h.height, h.rowBytes(h.width));
        return runs;
    }
    static const int start[7][2] = {{0, 0}, {4, 0}, {0, 4}, {2, 0}, {0, 2}, {1, 0}, {0, 1}};
    static const int step[7][2] = {{8, 8}, {8, 8}, {4, 8}, {4, 4}, {2, 4}, {2, 2}, {1, 2}};
    for (int p = 0; p < 7; ++p) {
        const std::uint64_t cols =
            h.width > std::uint32_t(start[p][0])
                ? (h.width - std::uint32_t(start[p][0]) + std::uint32_t(step[p][0]) - 1) /
                      std::uint32_t(step[p][0])
                : 0;
        const std::uint64_t rows =
            h.height > std::uint32_t(start[p][1])
                ? (h.height - std::uint32_t(start[p][1]) + std::uint32_t(step[p][1]) - 1) /
                      std::uint32_t(step[p][1])
                : 0;
        if (cols > 0 && rows > 0)
            runs.emplace_back(rows, h.rowBytes(cols));
    }
    return runs;
}

// Inflates the pixel data a piece at a time and checks the filter byte of every row.
class PixelDataCheck {
public:
    PixelDataCheck(const InputFile& file, const PngHeader& h)
        : file_(file)
        , runs_(rowRuns(h))
        , out_(std::size_t(1) << 16) {
        std::memset(&z_, 0, sizeof z_);
        if (inflateInit(&z_) != Z_OK)
            throw std::bad_alloc();
        for (const auto& r : runs_)
            needed_ += r.first * r.second;
        nextRowStart_ = 0;
    }
    ~PixelDataCheck() { inflateEnd(&z_); }
    PixelDataCheck(const PixelDataCheck&) = delete;
    PixelDataCheck& operator=(const PixelDataCheck&) = delete;

    void feed(std::uint8_t* data, std::size_t n) {
        z_.next_in = data;
        z_.avail_in = uInt(n);
        while (z_.avail_in > 0 && !ended_) {
            z_.next_out = out_.data();
            z_.avail_out = uInt(out_.size());
            const int status = inflate(&z_, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                file_.refuse(QStringLiteral("Its PNG pixel data is damaged: %1.")
                                 .arg(QString::fromLatin1(z_.msg ? z_.msg : "inflate failed")));
            const std::size_t got = out_.size() - z_.avail_out;
            checkFilters(got);
            // Data beyond what the picture needs is never decoded; stop there, so that a small
            // file that inflates without end costs no more than the picture.
            if (status == Z_STREAM_END || produced_ >= needed_)
                ended_ = true;
            if (status == Z_BUF_ERROR && got == 0)
                break;
        }
    }

    void finish() {
        if (produced_ < needed_)
            file_.refuse(QStringLiteral(
                             "Its PNG pixel data ends early: it holds %1 of the %2 bytes the picture needs.")
                             .arg(produced_)
                             .arg(needed_));
    }

private:
    void checkFilters(std::size_t got) {
        const std::uint64_t begin = produced_;
        produced_ += got;
        while (run_ < runs_.size() && nextRowStart_ < produced_) {
            if (nextRowStart_ >= begin && out_[std::size_t(nextRowStart_ - begin)] > 4)
                file_.refuse(
                    QStringLiteral("Its PNG pixel data is damaged: a row has the unknown filter type %1.")
                        .arg(out_[std::size_t(nextRowStart_ - begin)]));
            nextRowStart_ += runs_[run_].second;
            if (++rowInRun_ == runs_[run_].first) {
                rowInRun_ = 0;
                ++run_;
            }
        }
    }

    const InputFile& file_;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> runs_;
    std::vector<std::uint8_t> out_;
    z_stream z_;
    std::uint64_t needed_ = 0;
    std::uint64_t produced_ = 0;
    std::uint64_t nextRowStart_ = 0;
    std::size_t run_ = 0;
    std::uint64_t rowInRun_ = 0;
    bool ended_ = false;
};

bool validDepth(int colourType, int depth) {
    switch (colourType) {
    case 0:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

} // namespace

PngLayout checkPngStructure(const InputFile& file) {
    PngLayout layout;
    constexpr std::uint64_t kSignature = 8;
    std::uint64_t at = kSignature;
    std::vector<std::uint8_t> buffer;
    PngHeader& h = layout.header;
    bool seenHeader = false, seenPalette = false, seenData = false;
    for (;;) {
        std::uint8_t head[8];
        if (file.size() < at + 8)
            file.refuse(
                QStringLiteral("The file is truncated: it ends after %1 bytes, before the PNG end chunk.")
                    .arg(file.size()));
        file.readAt(at, head, 8);
        const std::uint64_t length = bigEndian32(head);
        const QString type = QString::fromLatin1(reinterpret_cast<const char*>(head + 4), 4);
        for (int i = 4; i < 8; ++i)
            if (!((head[i] >= 'A' && head[i] <= 'Z') || (head[i] >= 'a' && head[i] <= 'z')))
                file.refuse(
                    QStringLiteral("Its PNG data holds a chunk with an invalid name at offset %1.").arg(at));
        if (length > 0x7FFFFFFFu)
            file.refuse(QStringLiteral("Its PNG chunk \"%1\" at offset %2 claims an impossible length.")
                            .arg(type)
                            .arg(at));
        const std::uint64_t end = at + 8 + length + 4;
        if (file.size() < end)
            file.refuse(
                QStringLiteral("The file is truncated: PNG chunk \"%1\" at offset %2 needs the file to be "
                               "%3 bytes long, but it holds only %4.")
                    .arg(type)
                    .arg(at)
                    .arg(end)
                    .arg(file.size()));
        const bool isHeader = type == QLatin1String("IHDR"), isPalette = type == QLatin1String("PLTE"),
                   isData = type == QLatin1String("IDAT"), isEnd = type == QLatin1String("IEND");
        if (seenHeader == isHeader)
            file.refuse(seenHeader ? QStringLiteral("Its PNG data holds a second header chunk.")
                                   : QStringLiteral("Its PNG data does not begin with the header chunk."));
        if (!(head[4] & 0x20) && !isHeader && !isPalette && !isData && !isEnd)
            file.refuse(QStringLiteral("Its PNG data holds the unknown critical chunk \"%1\".").arg(type));
        if (isData && h.colourType == 3 && !seenPalette)
            file.refuse(QStringLiteral("Its PNG data has no palette before the pixel data."));

        // The checksum covers the name and the data.
        uLong crc = crc32(0, head + 4, 4);
        buffer.resize(std::size_t(std::min<std::uint64_t>(length, std::uint64_t(1) << 20)));
        for (std::uint64_t done = 0; done < length;) {
            const std::size_t n = std::size_t(std::min<std::uint64_t>(length - done, buffer.size()));
            file.readAt(at + 8 + done, buffer.data(), n);
            crc = crc32(crc, buffer.data(), uInt(n));
            done += n;
        }
        std::uint8_t stored[4];
        file.readAt(at + 8 + length, stored, 4);
        if (crc != bigEndian32(stored))
            file.refuse(QStringLiteral("Its PNG chunk \"%1\" at offset %2 is damaged (checksum mismatch).")
                            .arg(type)
                            .arg(at));

        if (isHeader) {
            if (length != 13)
                file.refuse(QStringLiteral("Its PNG header chunk has %1 bytes instead of 13.").arg(length));
            h.width = bigEndian32(buffer.data());
            h.height = bigEndian32(buffer.data() + 4);
            h.bitDepth = buffer[8];
            h.colourType = buffer[9];
            h.interlaced = buffer[12] == 1;
            if (h.width < std::uint32_t(MatrixBitmap::kMinSide) ||
                h.width > std::uint32_t(MatrixBitmap::kMaxSide) ||
                h.height < std::uint32_t(MatrixBitmap::kMinSide) ||
                h.height > std::uint32_t(MatrixBitmap::kMaxSide))
                file.refuse(QStringLiteral(
                                "The picture is %1 x %2 pixels; the matrix takes 1 to 32767 pixels a side.")
                                .arg(h.width)
                                .arg(h.height));
            if (!validDepth(h.colourType, h.bitDepth) || buffer[10] != 0 || buffer[11] != 0 || buffer[12] > 1)
                file.refuse(
                    QStringLiteral("Its PNG header gives an invalid form (colour type %1, %2 bits, methods "
                                   "%3, %4, %5).")
                        .arg(h.colourType)
                        .arg(h.bitDepth)
                        .arg(buffer[10])
                        .arg(buffer[11])
                        .arg(buffer[12]));
            seenHeader = true;
        } else if (isPalette) {
            if (seenPalette || seenData)
                file.refuse(QStringLiteral("Its PNG palette chunk is out of place."));
            if (h.colourType == 3 &&
                (length == 0 || length % 3 != 0 || length / 3 > (std::uint64_t(1) << h.bitDepth)))
                file.refuse(QStringLiteral("Its PNG palette has an invalid length of %1 bytes.").arg(length));
            seenPalette = true;
        } else if (isData) {
            seenData = true;
            layout.data.emplace_back(at + 8, length);
        } else if (isEnd) {
            if (!seenData)
                file.refuse(QStringLiteral("Its PNG data holds no pixel data."));
            return layout;
        }
        at = end;
    }
}

void checkPngPixelData(const InputFile& file, const PngLayout& layout) {
    PixelDataCheck pixels(file, layout.header);
    std::vector<std::uint8_t> buffer(std::size_t(1) << 20);
    for (const auto& [offset, length] : layout.data)
        for (std::uint64_t done = 0; done < length;) {
            const std::size_t n = std::size_t(std::min<std::uint64_t>(length - done, buffer.size()));
            file.readAt(offset + done, buffer.data(), n);
            pixels.feed(buffer.data(), n);
            done += n;
        }
    pixels.finish();
}

} // namespace bitloom
