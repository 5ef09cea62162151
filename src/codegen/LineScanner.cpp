#include "LineScanner.h"

#include "matrix/MatrixBitmap.h"

#include <cstring>

namespace bitloom {

LineScanner::LineScanner(const MatrixBitmap& bitmap, ScanMode scanMode, Color backColor, bool invert)
    : bitmap_(bitmap)
    , scanMode_(scanMode)
    , backColor_(backColor)
    , invertMask_(invert ? 0xFF : 0x00) {
    const int w = bitmap.Width(), h = bitmap.Height();
    if (scanMode == ScanMode::Rows) {
        lines_ = h;
        bytesPerLine_ = bytesFor(w);
    } else if (scanMode == ScanMode::Columns) {
        lines_ = w;
        bytesPerLine_ = bytesFor(h);
    }
    fast_ = bitmap.isPlane();
    if (fast_) {
        inkForZero_ = bitmap.planeColor(0) != backColor ? 0xFF : 0x00;
        inkForOne_ = bitmap.planeColor(1) != backColor ? 0xFF : 0x00;
    }
}

bool LineScanner::ink(int x, int y) const noexcept {
    if (x >= bitmap_.Width() || y >= bitmap_.Height())
        return true; // beyond the edge: always ink, whatever the background colour
    return bitmap_.GetPixel(x, y) != backColor_;
}

void LineScanner::packRowFast(int y, std::uint8_t* out) const {
    const std::uint8_t* row = bitmap_.planeRow(y);
    const int n = bytesPerLine_;
    const std::uint8_t one = inkForOne_, zero = inkForZero_, inv = invertMask_;
    if (one == 0xFF && zero == 0x00 && inv == 0x00) {
        std::memcpy(out, row, std::size_t(n));
    } else {
        for (int i = 0; i < n; ++i)
            out[i] = static_cast<std::uint8_t>(((row[i] & one) | (~row[i] & zero)) ^ inv);
    }
    const std::uint8_t valid = bitmap_.lastByteMask();
    if (valid != 0xFF) {
        // Positions past the right edge read as ink before Invert.
        const std::uint8_t packed = static_cast<std::uint8_t>(out[n - 1] ^ inv);
        out[n - 1] = static_cast<std::uint8_t>(((packed & valid) | static_cast<std::uint8_t>(~valid)) ^ inv);
    }
}

void LineScanner::packColumnBlock(int block) {
    const int h = bitmap_.Height();
    const int n = bytesPerLine_;
    block_.assign(std::size_t(8) * std::size_t(n), 0);
    const std::uint8_t one = inkForOne_, zero = inkForZero_;
    for (int k = 0; k < n; ++k) {
        // Gather the byte column of rows 8k .. 8k+7, row 8k+j as byte j of a 64-bit word.
        std::uint64_t word = 0;
        for (int j = 0; j < 8; ++j) {
            const int y = 8 * k + j;
            std::uint8_t b = 0xFF;
            if (y < h) {
                const std::uint8_t raw = bitmap_.planeRow(y)[block];
                b = static_cast<std::uint8_t>((raw & one) | (~raw & zero));
            }
            word |= std::uint64_t(b) << (8 * j);
        }
        // Column i of the block: bit j of its byte is bit 7-i of row byte j.
        for (int i = 0; i < 8; ++i) {
            const std::uint64_t bits = (word >> (7 - i)) & 0x0101010101010101ULL;
            const auto byte = static_cast<std::uint8_t>((bits * 0x0102040810204080ULL) >> 56);
            block_[std::size_t(i) * n + std::size_t(n - 1 - k)] =
                static_cast<std::uint8_t>(byte ^ invertMask_);
        }
    }
    cachedBlock_ = block;
}

void LineScanner::packLine(long long line, std::uint8_t* out) {
    const int n = bytesPerLine_;
    if (scanMode_ == ScanMode::Rows) {
        const int y = static_cast<int>(line);
        if (fast_) {
            packRowFast(y, out);
            return;
        }
        for (int i = 0; i < n; ++i) {
            int byte = 0;
            for (int b = 0; b < 8; ++b)
                if (ink(8 * i + b, y))
                    byte |= 0x80 >> b;
            out[i] = static_cast<std::uint8_t>(byte ^ invertMask_);
        }
        return;
    }

    const int x = static_cast<int>(line);
    if (fast_) {
        if (cachedBlock_ != x / 8)
            packColumnBlock(x / 8);
        std::memcpy(out, block_.data() + std::size_t(x % 8) * n, std::size_t(n));
        return;
    }
    for (int k = n; k >= 1; --k) {
        int byte = 0;
        for (int j = 0; j < 8; ++j)
            if (ink(x, 8 * k - 8 + j))
                byte |= 1 << j;
        out[n - k] = static_cast<std::uint8_t>(byte ^ invertMask_);
    }
}

} // namespace bitloom
