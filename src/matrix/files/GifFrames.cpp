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

// Where the colour indexes of one image go, in the order the file stores them: each row drawn on
// the screen where the file puts it, clipped to the screen, as browsers clip an image larger than
// its screen. Nothing is kept of the image itself, so its memory does not grow with its size.
class ImageRows {
public:
    ImageRows(const ImageDescriptor& image, std::uint32_t* screen, int screenWidth, int screenHeight,
              const std::vector<std::uint32_t>& table, int transparent)
        : image_(image)
        , screen_(screen)
        , screenWidth_(screenWidth)
        , screenHeight_(screenHeight)
        , table_(table)
        , transparent_(transparent) {
        // Passes of an interlaced image: rows 0, 8, ..., then 4, 12, ..., then 2, 6, ..., then the odd.
        const int h = image.height;
        passEnds_[0] = (h + 7) / 8;
        passEnds_[1] = passEnds_[0] + (h + 3) / 8;
        passEnds_[2] = passEnds_[1] + (h + 1) / 4;
        const std::size_t width = std::size_t(image.width);
        shownColumns_ = image.left >= screenWidth ? 0 : std::min(image.width, screenWidth - image.left);
        // Rows are taken up to the last one the screen shows; the data beyond it is not drawn.
        std::size_t rows = 0;
        for (int r = image.height - 1; r >= 0 && shownColumns_ > 0; --r)
            if (screenRow(r) >= 0) {
                rows = std::size_t(r) + 1;
                break;
            }
        wanted_ = rows * width;
    }

    // Whether every index wanted has come.
    bool full() const noexcept { return produced_ >= wanted_; }

    // Whether the next n indexes all fall where the screen shows nothing, so that they need not
    // be decoded.
    bool unseen(std::size_t n) const {
        const std::size_t width = std::size_t(image_.width);
        const std::size_t column = produced_ % width;
        if (column + n > width)
            return false;
        return column >= std::size_t(shownColumns_) || screenRow(int(produced_ / width)) < 0;
    }

    void skip(std::size_t n) noexcept { produced_ += n; }

    // The next n indexes.
    void put(const std::uint8_t* indexes, std::size_t n) {
        const std::size_t width = std::size_t(image_.width);
        while (n > 0 && produced_ < wanted_) {
            const std::size_t column = produced_ % width;
            const std::size_t count = std::min(n, width - column);
            const int y = screenRow(int(produced_ / width));
            if (y >= 0 && column < std::size_t(shownColumns_)) {
                std::uint32_t* row = screen_ + std::size_t(y) * std::size_t(screenWidth_) + image_.left;
                const std::size_t end = std::min(column + count, std::size_t(shownColumns_));
                for (std::size_t x = column; x < end; ++x) {
                    const std::uint8_t index = indexes[x - column];
                    if (int(index) != transparent_)
                        row[x] = table_[index];
                }
            }
            indexes += count;
            n -= count;
            produced_ += count;
        }
    }

private:
    // The screen row of the image's stored row r, or -1 below the screen.
    int screenRow(int r) const {
        int y = r;
        if (image_.interlaced) {
            if (r < passEnds_[0])
                y = 8 * r;
            else if (r < passEnds_[1])
                y = 4 + 8 * (r - passEnds_[0]);
            else if (r < passEnds_[2])
                y = 2 + 4 * (r - passEnds_[1]);
            else
                y = 1 + 2 * (r - passEnds_[2]);
        }
        y += image_.top;
        return y < screenHeight_ ? y : -1;
    }

    const ImageDescriptor& image_;
    std::uint32_t* screen_;
    int screenWidth_;
    int screenHeight_;
    const std::vector<std::uint32_t>& table_;
    int transparent_;
    int shownColumns_ = 0;
    int passEnds_[3] = {};
    std::size_t wanted_ = 0;
    std::size_t produced_ = 0;
};

// The LZW code stream of one image, decoded into colour indexes for its rows.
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
            first_[i] = std::uint8_t(i);
            length_[i] = 1;
        }
        reset();
    }

    // Feeds one data block; decoded indexes go to `rows` until it is full (what is beyond is
    // dropped as browsers drop it, though its codes are still checked).
    void feed(const std::uint8_t* data, std::size_t n, ImageRows& rows) {
        for (std::size_t i = 0; i < n && !ended_; ++i) {
            bits_ |= std::uint32_t(data[i]) << count_;
            count_ += 8;
            while (count_ >= codeSize_ && !ended_) {
                const int code = int(bits_ & ((1u << codeSize_) - 1));
                bits_ >>= codeSize_;
                count_ -= codeSize_;
                take(code, rows);
            }
        }
    }

private:
    void reset() {
        codeSize_ = minimum_ + 1;
        next_ = end_ + 1;
        previous_ = -1;
    }

    void output(int code, ImageRows& rows) {
        if (rows.full())
            return;
        const std::size_t len = length_[code];
        if (rows.unseen(len)) {
            rows.skip(len);
            return;
        }
        // The string of a code is written back to front, from the code along its prefixes.
        std::uint8_t* p = string_.data() + len;
        for (int c = code; c >= 0; c = prefix_[c])
            *--p = suffix_[c];
        rows.put(string_.data(), len);
    }

    void take(int code, ImageRows& rows) {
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
            output(code, rows);
            previous_ = code;
            return;
        }
        if (code > next_ || (code == next_ && next_ >= kTableSize))
            corrupt();
        const bool known = code < next_;
        if (next_ < kTableSize) {
            prefix_[next_] = std::int16_t(previous_);
            suffix_[next_] = known ? first_[code] : first_[previous_];
            first_[next_] = first_[previous_];
            length_[next_] = std::uint16_t(length_[previous_] + 1);
            ++next_;
            // The code size grows when the next code no longer fits, up to 12 bits.
            if (next_ == (1 << codeSize_) && codeSize_ < 12)
                ++codeSize_;
        }
        output(code, rows);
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
    // The first index of each code's string.
    std::array<std::uint8_t, kTableSize> first_{};
    std::array<std::uint16_t, kTableSize> length_{};
    std::array<std::uint8_t, kTableSize> string_{};
};

class GifDecoder {
public:
    explicit GifDecoder(const InputFile& file)
        : file_(file)
        , in_(file, 0, file.size()) {}

    // `images`: how many the file holds, as its walk counted them.
    void run(std::uint64_t images, const std::function<void(const GifScreenFrame&)>& frame) {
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
        if (images > std::uint64_t(kMaxGifFrames))
            file_.refuse(QStringLiteral("It holds more than %1 frames, the most the code file counts.")
                             .arg(kMaxGifFrames));
        // Every frame is composed on a screen of its own size, before any of it is made.
        const std::uint64_t composedBytes =
            images * std::uint64_t(width_) * std::uint64_t(height_) * kComposedBytesPerPixel;
        if (composedBytes > kMaxGifComposedBytes)
            file_.refuse(QStringLiteral("It holds %1 frames of %2 x %3 pixels, %4 MiB composed at %5 bytes a "
                                        "pixel; Bitloom decodes animations of at most %6 MiB (its decode "
                                        "limit).")
                             .arg(images)
                             .arg(width_)
                             .arg(height_)
                             .arg((composedBytes + (1u << 20) - 1) >> 20)
                             .arg(kComposedBytesPerPixel)
                             .arg(kDecodeLimitMiB));
        if (packed & 0x80)
            global_ = colourTable(packed);
        screen_.assign(std::size_t(width_) * std::size_t(height_), 0u);

        std::uint64_t frames = 0;
        for (;;) {
            const std::uint64_t at = in_.position();
            const std::uint8_t introducer = *bytes(1);
            if (introducer == 0x3B)
                return;
            if (introducer == 0x21) {
                extension();
                continue;
            }
            // GifCheck has seen to it that nothing else stands here, and counted the images.
            if (++frames > images)
                file_.refuse(QStringLiteral("The file changed while it was read."));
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

        // The indexes drawn row by row where the file puts each row, as they are decoded. Rows the
        // data does not reach keep what the screen showed, as browsers leave them.
        ImageRows rows(image, screen_.data(), width_, height_, table, transparent_);
        LzwDecoder lzw(*bytes(1), file_, at);
        for (std::uint8_t size = *bytes(1); size != 0; size = *bytes(1))
            lzw.feed(bytes(size), size, rows);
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
    const std::uint64_t images = checkGifStructure(file);
    GifDecoder(file).run(images, frame);
}

MatrixBitmap reducedGifFrame(const GifScreenFrame& shown, TransparentPixels transparent) {
    const bool transparentInk = transparent == TransparentPixels::Ink;
    MatrixBitmap matrix;
    matrix.resetToBlank(shown.width, shown.height);
    for (int y = 0; y < shown.height; ++y) {
        const std::uint32_t* src = shown.pixels + std::size_t(y) * std::size_t(shown.width);
        std::uint8_t* dst = matrix.planeRow(y);
        for (int x = 0; x < shown.width; ++x)
            if ((src[x] >> 24) == 0 ? transparentInk : inkPixel(src[x]))
                dst[x >> 3] = std::uint8_t(dst[x >> 3] | (0x80 >> (x & 7)));
    }
    return matrix;
}

GifAnimation readGifAnimation(const InputFile& file, TransparentPixels transparent) {
    GifAnimation animation;
    decodeGifFrames(file, [&animation, transparent](const GifScreenFrame& shown) {
        animation.frames.push_back(reducedGifFrame(shown, transparent));
        animation.delaysMs.push_back(shown.delayMs);
    });
    return animation;
}

} // namespace bitloom
