#include "GifFrames.h"

#include "GifCheck.h"
#include "matrix/Color.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstring>

namespace bitloom {

namespace {

enum Disposal { kLeave = 0, kKeep = 1, kClear = 2, kRestore = 3 };

struct ImageDescriptor {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool interlaced = false;
};

// The LZW code stream of one image, decoded into colour indexes a row at a time.
class LzwDecoder {
public:
    LzwDecoder(int minimumCodeSize, const InputFile& file, std::uint64_t offset)
        : minimum_(minimumCodeSize)
        , file_(file)
        , offset_(offset) {
        if (minimum_ < 2 || minimum_ > 8)
            file_.refuse(
                QStringLiteral("The GIF image at offset %1 gives an LZW code size of %2; GIF allows 2 to 8.")
                    .arg(offset_)
                    .arg(minimum_));
        clear_ = 1 << minimum_;
        end_ = clear_ + 1;
        for (int i = 0; i < clear_; ++i) {
            prefix_[i] = -1;
            suffix_[i] = std::uint8_t(i);
            length_[i] = 1;
        }
        reset();
    }

    // Feeds one data block; decoded indexes go to `out` (count of them so far in `produced`, at
    // most `wanted`; what is beyond is dropped as browsers drop it).
    void feed(const std::uint8_t* data, std::size_t n, std::uint8_t* out, std::size_t wanted,
              std::size_t& produced) {
        for (std::size_t i = 0; i < n && !ended_; ++i) {
            bits_ |= std::uint32_t(data[i]) << count_;
            count_ += 8;
            while (count_ >= codeSize_ && !ended_) {
                const int code = int(bits_ & ((1u << codeSize_) - 1));
                bits_ >>= codeSize_;
                count_ -= codeSize_;
                take(code, out, wanted, produced);
            }
        }
    }

private:
    void reset() {
        codeSize_ = minimum_ + 1;
        next_ = end_ + 1;
        previous_ = -1;
    }

    void output(int code, std::uint8_t* out, std::size_t wanted, std::size_t& produced) {
        const int len = length_[code];
        // The string of a code is written back to front, from the code along its prefixes.
        if (produced + std::size_t(len) <= wanted) {
            std::uint8_t* p = out + produced + len;
            for (int c = code; c >= 0; c = prefix_[c])
                *--p = suffix_[c];
        } else {
            for (int c = code, k = len - 1; c >= 0; c = prefix_[c], --k)
                if (produced + std::size_t(k) < wanted)
                    out[produced + std::size_t(k)] = suffix_[c];
        }
        produced = std::min(wanted, produced + std::size_t(len));
    }

    int firstOf(int code) const {
        while (prefix_[code] >= 0)
            code = prefix_[code];
        return suffix_[code];
    }

    void take(int code, std::uint8_t* out, std::size_t wanted, std::size_t& produced) {
        if (code == clear_) {
            reset();
            return;
        }
        if (code == end_) {
            ended_ = true;
            return;
        }
        if (previous_ < 0) {
            if (code >= clear_)
                corrupt();
            output(code, out, wanted, produced);
            previous_ = code;
            return;
        }
        if (code > next_ || (code == next_ && next_ >= kTableSize))
            corrupt();
        const bool known = code < next_;
        if (next_ < kTableSize) {
            prefix_[next_] = std::int16_t(previous_);
            suffix_[next_] = std::uint8_t(firstOf(known ? code : previous_));
            length_[next_] = std::uint16_t(length_[previous_] + 1);
            ++next_;
            // The code size grows when the next code no longer fits, up to 12 bits.
            if (next_ == (1 << codeSize_) && codeSize_ < 12)
                ++codeSize_;
        }
        output(code, out, wanted, produced);
        previous_ = code;
    }

    [[noreturn]] void corrupt() const {
        file_.refuse(
            QStringLiteral("The LZW data of the GIF image at offset %1 holds a code that no table has.")
                .arg(offset_));
    }

    static constexpr int kTableSize = 4096;
    int minimum_;
    const InputFile& file_;
    std::uint64_t offset_;
    int clear_ = 0;
    int end_ = 0;
    int codeSize_ = 0;
    int next_ = 0;
    int previous_ = -1;
    bool ended_ = false;
    std::uint32_t bits_ = 0;
    int count_ = 0;
    std::array<std::int16_t, kTableSize> prefix_{};
    std::array<std::uint8_t, kTableSize> suffix_{};
    std::array<std::uint16_t, kTableSize> length_{};
};

// The rows of an interlaced image in the order the file stores them.
std::vector<int> storedRowOrder(int height, bool interlaced) {
    std::vector<int> rows;
    rows.reserve(std::size_t(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    static constexpr int starts[] = {0, 4, 2, 1};
    static constexpr int steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = starts[pass]; y < height; y += steps[pass])
            rows.push_back(y);
    return rows;
}

class GifDecoder {
public:
    explicit GifDecoder(const InputFile& file)
        : file_(file)
        , in_(file, 0, file.size()) {}

    void run(const std::function<void(const GifScreenFrame&)>& frame) {
        const std::uint8_t* header = bytes(13);
        if (std::memcmp(header, "GIF87a", 6) != 0 && std::memcmp(header, "GIF89a", 6) != 0)
            file_.refuse(QStringLiteral("It does not begin with the GIF signature."));
        width_ = header[6] | (header[7] << 8);
        height_ = header[8] | (header[9] << 8);
        const std::uint8_t packed = header[10];
        if (width_ < MatrixBitmap::kMinSide || height_ < MatrixBitmap::kMinSide ||
            width_ > MatrixBitmap::kMaxSide || height_ > MatrixBitmap::kMaxSide)
            file_.refuse(
                QStringLiteral("Its GIF screen of %1 x %2 pixels is outside the matrix's 1 to %3 a side.")
                    .arg(width_)
                    .arg(height_)
                    .arg(MatrixBitmap::kMaxSide));
        if (std::uint64_t(width_) * std::uint64_t(height_) > kMaxGifScreenPixels)
            file_.refuse(
                QStringLiteral("Its GIF screen of %1 x %2 pixels is larger than the %3 pixels Bitloom "
                               "composes animation frames on.")
                    .arg(width_)
                    .arg(height_)
                    .arg(kMaxGifScreenPixels));
        if (packed & 0x80)
            global_ = colourTable(packed);
        screen_.assign(std::size_t(width_) * std::size_t(height_), 0u);

        int frames = 0;
        for (;;) {
            const std::uint64_t at = in_.position();
            const std::uint8_t introducer = *bytes(1);
            if (introducer == 0x3B)
                return;
            if (introducer == 0x21) {
                extension();
                continue;
            }
            // GifCheck has seen to it that nothing else stands here.
            if (++frames > kMaxGifFrames)
                file_.refuse(QStringLiteral("It holds more than %1 frames, the most the code file counts.")
                                 .arg(kMaxGifFrames));
            image(at);
            GifScreenFrame shown;
            shown.width = width_;
            shown.height = height_;
            shown.pixels = screen_.data();
            shown.delayMs = delayMs_;
            frame(shown);
            dispose();
        }
    }

private:
    const std::uint8_t* bytes(std::size_t n) {
        const std::uint8_t* p = in_.take(n);
        if (p == nullptr) // the structure was checked; the file changed since
            file_.refuse(QStringLiteral("The file became shorter while it was read."));
        return p;
    }

    std::vector<std::uint32_t> colourTable(std::uint8_t packed) {
        const std::size_t entries = std::size_t(1) << ((packed & 7) + 1);
        const std::uint8_t* rgb = bytes(entries * 3);
        // Indexes beyond the table show black, as in a picture import.
        std::vector<std::uint32_t> table(256, 0xFF000000u);
        for (std::size_t i = 0; i < entries; ++i)
            table[i] = 0xFF000000u | (std::uint32_t(rgb[3 * i]) << 16) |
                       (std::uint32_t(rgb[3 * i + 1]) << 8) | rgb[3 * i + 2];
        return table;
    }

    void skipBlocks() {
        for (std::uint8_t size = *bytes(1); size != 0; size = *bytes(1))
            bytes(size);
    }

    void extension() {
        const std::uint8_t label = *bytes(1);
        if (label != 0xF9) {
            skipBlocks();
            return;
        }
        // The graphic control extension: disposal, delay and transparency of the next image.
        const std::uint8_t size = *bytes(1);
        if (size >= 4) {
            const std::uint8_t* b = bytes(size);
            disposal_ = (b[0] >> 2) & 7;
            delayMs_ = (b[1] | (b[2] << 8)) * 10;
            transparent_ = (b[0] & 1) ? int(b[3]) : -1;
        } else if (size > 0) {
            bytes(size);
        }
        skipBlocks();
    }

    void image(std::uint64_t at) {
        const std::uint8_t* d = bytes(9);
        ImageDescriptor image;
        image.left = d[0] | (d[1] << 8);
        image.top = d[2] | (d[3] << 8);
        image.width = d[4] | (d[5] << 8);
        image.height = d[6] | (d[7] << 8);
        image.interlaced = d[8] & 0x40;
        const std::vector<std::uint32_t> local =
            (d[8] & 0x80) ? colourTable(d[8]) : std::vector<std::uint32_t>();
        const std::vector<std::uint32_t>& table = local.empty() ? global_ : local;
        if (table.empty())
            file_.refuse(QStringLiteral("The GIF image at offset %1 has no colour table.").arg(at));

        // The frame's rectangle on the screen; what lies outside the screen is not shown.
        left_ = std::min(image.left, width_);
        top_ = std::min(image.top, height_);
        right_ = std::min(image.left + image.width, width_);
        bottom_ = std::min(image.top + image.height, height_);
        if (disposal_ == kRestore) {
            saved_.clear();
            for (int y = top_; y < bottom_; ++y)
                saved_.insert(saved_.end(), screen_.begin() + std::ptrdiff_t(y) * width_ + left_,
                              screen_.begin() + std::ptrdiff_t(y) * width_ + right_);
        }

        // The indexes of the whole image, then drawn row by row where the file puts each row.
        const std::size_t wanted = std::size_t(image.width) * std::size_t(image.height);
        indexes_.assign(wanted, 0);
        std::vector<bool> drawn(std::size_t(image.height), false);
        LzwDecoder lzw(*bytes(1), file_, at);
        std::size_t produced = 0;
        for (std::uint8_t size = *bytes(1); size != 0; size = *bytes(1))
            lzw.feed(bytes(size), size, indexes_.data(), wanted, produced);
        // Rows the data did not reach keep what the screen showed, as browsers leave them.
        const std::vector<int> rows = storedRowOrder(image.height, image.interlaced);
        const std::size_t completeRows = image.width == 0 ? 0 : produced / std::size_t(image.width);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const int y = image.top + rows[r];
            if (y >= height_)
                continue;
            const std::uint8_t* src = indexes_.data() + r * std::size_t(image.width);
            std::uint32_t* dst = screen_.data() + std::size_t(y) * std::size_t(width_);
            const int count = r < completeRows
                                  ? image.width
                                  : (r == completeRows ? int(produced % std::size_t(image.width)) : 0);
            for (int x = 0; x < count && image.left + x < width_; ++x)
                if (int(src[x]) != transparent_)
                    dst[image.left + x] = table[src[x]];
        }
    }

    // The frame's disposal, then the graphic control is spent.
    void dispose() {
        if (disposal_ == kClear) {
            for (int y = top_; y < bottom_; ++y)
                std::fill(screen_.begin() + std::ptrdiff_t(y) * width_ + left_,
                          screen_.begin() + std::ptrdiff_t(y) * width_ + right_, 0u);
        } else if (disposal_ == kRestore) {
            auto from = saved_.begin();
            for (int y = top_; y < bottom_; ++y) {
                std::copy(from, from + (right_ - left_),
                          screen_.begin() + std::ptrdiff_t(y) * width_ + left_);
                from += right_ - left_;
            }
        }
        disposal_ = kLeave;
        delayMs_ = 0;
        transparent_ = -1;
    }

    const InputFile& file_;
    InputStream in_;
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> global_;
    std::vector<std::uint32_t> screen_;
    std::vector<std::uint32_t> saved_;
    std::vector<std::uint8_t> indexes_;
    int disposal_ = kLeave;
    int delayMs_ = 0;
    int transparent_ = -1;
    int left_ = 0;
    int top_ = 0;
    int right_ = 0;
    int bottom_ = 0;
};

bool inkPixel(std::uint32_t argb) {
    return luminance(int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF)) < 128;
}

} // namespace

void decodeGifFrames(const InputFile& file, const std::function<void(const GifScreenFrame&)>& frame) {
    checkGifStructure(file);
    GifDecoder(file).run(frame);
}

GifAnimation readGifAnimation(const InputFile& file, TransparentPixels transparent) {
    GifAnimation animation;
    const bool transparentInk = transparent == TransparentPixels::Ink;
    decodeGifFrames(file, [&animation, transparentInk](const GifScreenFrame& shown) {
        MatrixBitmap matrix;
        matrix.resetToBlank(shown.width, shown.height);
        for (int y = 0; y < shown.height; ++y) {
            const std::uint32_t* src = shown.pixels + std::size_t(y) * std::size_t(shown.width);
            std::uint8_t* dst = matrix.planeRow(y);
            for (int x = 0; x < shown.width; ++x)
                if ((src[x] >> 24) == 0 ? transparentInk : inkPixel(src[x]))
                    dst[x >> 3] = std::uint8_t(dst[x >> 3] | (0x80 >> (x & 7)));
        }
        animation.frames.push_back(std::move(matrix));
        animation.delaysMs.push_back(shown.delayMs);
    });
    return animation;
}

} // namespace bitloom
