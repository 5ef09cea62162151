#include "LineScanner.h"

#include "matrix/MatrixBitmap.h"

#include <algorithm>
#include <cstring>

namespace bitloom {

namespace {

struct ReversedBits {
    std::uint8_t of[256];
    ReversedBits() {
        for (int v = 0; v < 256; ++v) {
            int r = 0;
            for (int b = 0; b < 8; ++b)
                if (v & (1 << b))
                    r |= 0x80 >> b;
            of[v] = static_cast<std::uint8_t>(r);
        }
    }
};

const ReversedBits& reversedBits() {
    static const ReversedBits table;
    return table;
}

// The bits of an eight-row group that hold rows of a picture `height` rows high, row 8k + j in
// bit j, for the group that holds the last row.
std::uint8_t lastGroupMask(int height) noexcept {
    const int rest = height % 8;
    return rest == 0 ? 0xFF : static_cast<std::uint8_t>((1 << rest) - 1);
}

} // namespace

LineScanner::LineScanner(const MatrixBitmap& bitmap, const Layout& layout, Color backColor, bool invert)
    : bitmap_(bitmap)
    , layout_(layout)
    , backColor_(backColor)
    , invertMask_(invert && layout.isClassic() ? 0xFF : 0x00)
    , pictureInvert_(invert && !layout.isClassic() ? 0xFF : 0x00) {
    if (layout.scan != ScanMode::Rows && layout.scan != ScanMode::Columns)
        return;
    const LayoutGeometry geometry = layoutGeometry(bitmap.Width(), bitmap.Height(), layout);
    lines_ = geometry.lines;
    bytesPerLine_ = geometry.bytesPerLine;
    // The pages are packed top pixel in bit 0, rows and columns as the classic layouts have them.
    reverse_ = layout.pages ? layout.bitOrder == BitOrder::MsbFirst : layout.bitOrder == BitOrder::LsbFirst;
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

void LineScanner::packRow(int y, std::uint8_t* out) const {
    if (fast_) {
        packRowFast(y, out);
        return;
    }
    for (int i = 0; i < bytesPerLine_; ++i) {
        int byte = 0;
        for (int b = 0; b < 8; ++b)
            if (ink(8 * i + b, y))
                byte |= 0x80 >> b;
        out[i] = static_cast<std::uint8_t>(byte ^ invertMask_);
    }
}

void LineScanner::packColumn(int x, std::uint8_t* out) {
    const int n = bytesPerLine_;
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

std::uint8_t LineScanner::pageByte(int page, int x) const noexcept {
    int byte = 0;
    for (int j = 0; j < 8; ++j) {
        const int y = 8 * page + j;
        if (y < bitmap_.Height() && ink(x, y))
            byte |= 1 << j;
    }
    return static_cast<std::uint8_t>(byte);
}

void LineScanner::packPage(int page, std::uint8_t* out) const {
    const int w = bitmap_.Width(), h = bitmap_.Height();
    if (!fast_) {
        for (int x = 0; x < w; ++x)
            out[x] = pageByte(page, x);
        return;
    }
    const std::uint8_t one = inkForOne_, zero = inkForZero_;
    const int blocks = bytesFor(w);
    for (int block = 0; block < blocks; ++block) {
        // Row 8 page + j as byte j of a 64-bit word, then each column of the block across them.
        std::uint64_t word = 0;
        for (int j = 0; j < 8; ++j) {
            const int y = 8 * page + j;
            if (y >= h)
                break;
            const std::uint8_t raw = bitmap_.planeRow(y)[block];
            word |= std::uint64_t(static_cast<std::uint8_t>((raw & one) | (~raw & zero))) << (8 * j);
        }
        const int columns = std::min(8, w - 8 * block);
        for (int i = 0; i < columns; ++i) {
            const std::uint64_t bits = (word >> (7 - i)) & 0x0101010101010101ULL;
            out[8 * block + i] = static_cast<std::uint8_t>((bits * 0x0102040810204080ULL) >> 56);
        }
    }
}

void LineScanner::finish(long long line, std::uint8_t* out) const {
    const int n = bytesPerLine_;
    // The byte that holds positions past the edge, or every byte of the last page line.
    int first = 0, last = -1;
    std::uint8_t valid = 0xFF;
    if (!layout_.pages && layout_.scan == ScanMode::Rows) {
        first = last = n - 1;
        valid = bitmap_.lastByteMask();
    } else if (!layout_.pages) {
        first = last = 0; // the bottom group comes first
        valid = lastGroupMask(bitmap_.Height());
    } else if (layout_.scan == ScanMode::Columns) {
        first = last = n - 1;
        valid = lastGroupMask(bitmap_.Height());
    } else if (line == lines_ - 1) {
        first = 0;
        last = n - 1;
        valid = lastGroupMask(bitmap_.Height());
    }
    if (pictureInvert_ != 0)
        for (int i = 0; i < n; ++i)
            out[i] = static_cast<std::uint8_t>(~out[i]);
    if (valid != 0xFF)
        for (int i = first; i <= last; ++i)
            out[i] &= valid;
    if (reverse_) {
        const std::uint8_t* reversed = reversedBits().of;
        for (int i = 0; i < n; ++i)
            out[i] = reversed[out[i]];
    }
}

void LineScanner::packLine(long long line, std::uint8_t* out) {
    if (layout_.pages) {
        if (layout_.scan == ScanMode::Rows) {
            packPage(static_cast<int>(line), out);
        } else {
            // The column's pages, top first: the classic column's bytes the other way round.
            packColumn(static_cast<int>(line), out);
            std::reverse(out, out + bytesPerLine_);
        }
    } else if (layout_.scan == ScanMode::Rows) {
        packRow(static_cast<int>(line), out);
    } else {
        packColumn(static_cast<int>(line), out);
    }
    if (!layout_.isClassic())
        finish(line, out);
}

} // namespace bitloom
