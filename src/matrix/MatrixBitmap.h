#pragma once
// The matrix bitmap: the one picture the whole program works on, with the image operations
// the program applies to it.
//
// Storage. Most pictures hold at most two colours (every one-bit picture, and every colour
// picture the program itself makes: the Generate conversion, Clear, Negative of those). They
// are kept as a bit plane, one bit per pixel, rows padded to whole bytes, the most significant
// bit leftmost, plus a two-entry colour table: bit 0 shows colours[0], bit 1 colours[1]. In the
// one-bit form the table is fixed at {white, black}, so a set bit is ink. Only a colour picture
// that really holds three or more colours falls back to three bytes per pixel. This keeps even
// the largest matrix, 32767 x 32767, at 128 MiB through every operation the program uses.
//
// Invariants of the bit plane: padding bits past the right edge are 0, and when both table
// entries are equal every bit is 0.

#include "Color.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace bitloom {

enum class PixelFormat { pf1bit, pf4bit, pf24bit };
enum class FlipDirection { fdHorizontal, fdVertical };
enum class DitherMethod { ieOrdered };
// Which bit value of packed rows is ink: One as in the plane, Zero as in a one-bit BMP whose first
// palette entry is black.
enum class InkBit { One, Zero };

class MatrixBitmap {
public:
    static constexpr int kMinSide = 1;
    static constexpr int kMaxSide = 32767;

    // A one-bit picture of background pixels.
    MatrixBitmap();
    MatrixBitmap(int width, int height);
    // Copies write the storage with one block copy (the plane's allocator would otherwise copy
    // it a byte at a time).
    MatrixBitmap(const MatrixBitmap& other);
    MatrixBitmap& operator=(const MatrixBitmap& other);
    MatrixBitmap(MatrixBitmap&&) noexcept = default;
    MatrixBitmap& operator=(MatrixBitmap&&) noexcept = default;
    ~MatrixBitmap() = default;

    int Width() const noexcept { return width_; }
    int Height() const noexcept { return height_; }
    // Every pixel keeps its coordinates; pixels beyond the new size are dropped, new ones are
    // background (white). Sizes outside 1..32767 are refused with an Error.
    void setWidth(int width) { setSize(width, height_); }
    void setHeight(int height) { setSize(width_, height); }
    void setSize(int width, int height);

    PixelFormat pixelFormat() const noexcept { return format_; }
    // pf1bit: every pixel becomes ink (luminance below 128) or background. pf4bit: every pixel
    // takes the nearest of the 16 standard colours. pf24bit: the colours stay as they are.
    void setPixelFormat(PixelFormat format);

    Color GetPixel(int x, int y) const noexcept;
    void SetPixel(int x, int y, Color color);
    void Fill(Color color);
    // The matrix view's Clear: background in the one-bit form, (42, 42, 42) in colour.
    void Clear();
    void Negative();
    void Flip(FlipDirection direction);
    // n below 3: ordered dithering to one bit. n from 3 to 1024: reduction to n colours.
    void ConvertTo(int colors, DitherMethod method = DitherMethod::ieOrdered);
    // Ink below the threshold; -1 computes it from the mean colour (at least 1, so that pure
    // black stays ink even in an all-ink picture).
    void ConvertToBWThreshold(int threshold = -1);

    // The threshold ConvertToBWThreshold(-1) uses for this picture.
    int automaticThreshold() const;

    // Bit-plane access for code that works a byte at a time (generator, text rendering,
    // import, the view). Valid only while isPlane() holds.
    bool isPlane() const noexcept { return rgb_.empty(); }
    int stride() const noexcept { return stride_; }
    const std::uint8_t* planeRow(int y) const noexcept { return bits_.data() + std::size_t(y) * stride_; }
    std::uint8_t* planeRow(int y) noexcept { return bits_.data() + std::size_t(y) * stride_; }
    Color planeColor(int bit) const noexcept { return colors_[bit & 1]; }
    // Mask of the valid bits in the last byte of a row.
    std::uint8_t lastByteMask() const noexcept;

    // Makes this a one-bit picture of the given size, all background; the fast start of every
    // text rendering and import.
    void resetToBlank(int width, int height);
    // The same without clearing the plane: for a reader that then sets every row whole, with
    // setPackedRow or by writing all stride() bytes of planeRow with the bits past the right edge
    // 0. Until then the bits are whatever the memory held, so a large picture's memory is written
    // once, by the reader, and not first with zeros.
    void resetForOverwrite(int width, int height);
    // Sets row y of a one-bit picture from stride() packed bytes (leftmost pixel in bit 7). The
    // bits past the right edge are dropped, so the plane's padding stays 0 whatever they hold.
    void setPackedRow(int y, const std::uint8_t* packed, InkBit ink = InkBit::One);

    // Number of set bits in the plane (ink pixels of a one-bit picture).
    std::uint64_t planeBitCount() const noexcept;
    std::uint64_t pixelCount() const noexcept { return std::uint64_t(width_) * std::uint64_t(height_); }

    // Forces colour storage of three bytes per pixel; tests use it to reach the general path.
    void forceColorStorage();

    // Rectangles of the picture, for editing and its history. A rectangle is cut to the picture.
    //
    // The pixels of the rectangle as a picture of their own, in the same form: a plane keeps its
    // colour table. An empty cut is an Error.
    MatrixBitmap copyRect(int x, int y, int width, int height) const;
    // Writes block's pixels with its top-left corner at (x, y); what falls outside is dropped.
    // Between planes of the same colours the bits are copied; otherwise pixel by pixel.
    void pasteRect(const MatrixBitmap& block, int x, int y);
    // Every pixel of the rectangle ink (black) or background (white).
    void fillRect(int x, int y, int width, int height, bool ink);
    // A picture of the given size in the same form as this one: a plane with the same colour
    // table and every bit 0, or colour storage all white.
    MatrixBitmap blankLike(int width, int height) const;
    // Whether the two pictures are kept in the same form, so that bits mean the same colours.
    bool sameForm(const MatrixBitmap& other) const noexcept;
    // Whether a pixel counts as ink for editing: a set bit of a one-bit picture, else a colour
    // of luminance below 128. False outside the picture.
    bool isInk(int x, int y) const noexcept;

    friend bool operator==(const MatrixBitmap& a, const MatrixBitmap& b);
    friend bool operator!=(const MatrixBitmap& a, const MatrixBitmap& b) { return !(a == b); }

private:
    friend class PackedPicture;
    // Plane storage whose resize leaves new bytes unwritten (assign still fills them).
    template <class T> struct NoFillAllocator : std::allocator<T> {
        template <class U> struct rebind { using other = NoFillAllocator<U>; };
        NoFillAllocator() = default;
        template <class U> NoFillAllocator(const NoFillAllocator<U>&) noexcept {}
        template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
        template <class U, class... Args> void construct(U* p, Args&&... args) {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };
    using Plane = std::vector<std::uint8_t, NoFillAllocator<std::uint8_t>>;

    static void checkSize(int width, int height);
    std::size_t rgbIndex(int x, int y) const noexcept { return (std::size_t(y) * width_ + x) * 3; }
    bool planeBit(int x, int y) const noexcept { return (planeRow(y)[x >> 3] >> (7 - (x & 7))) & 1; }
    void setPlaneBit(int x, int y, bool on) noexcept;
    void allocatePlane(int width, int height, bool ones);
    // A blank one-bit picture of that size; its plane cleared, or left as the allocation gives it.
    void resetPlane(int width, int height, bool clear);
    void normalizePlane();
    void toColorStorage();
    // Replaces colour storage by a one-bit picture, a pixel being ink where inkAt(colour, x, y).
    template <class InkAt> void planeFromColorStorage(InkAt inkAt);
    // Replaces every byte b of the plane by map(b) for one of: keep, invert, all 0, all 1.
    void mapPlaneBits(bool inkForZero, bool inkForOne);
    void setPlaneColors(Color zero, Color one);
    // Clears row y's bits past the right edge.
    void clearRowPadding(int y) noexcept { planeRow(y)[stride_ - 1] &= lastByteMask(); }
    // The three steps of ConvertTo.
    void ditherToOneBit();
    void reducePlaneColors(int colors);
    void reduceStoredColors(int colors);

    int width_ = 1;
    int height_ = 1;
    int stride_ = 1;
    PixelFormat format_ = PixelFormat::pf1bit;
    Plane bits_;
    Color colors_[2] = {kWhite, kBlack};
    std::vector<std::uint8_t> rgb_; // R, G, B per pixel when not a plane
};

// Copies n bits from src (starting at bit srcX, bit 0 the most significant of the first byte) to
// dst at bit dstX; the other bits of dst stay.
void copyBits(const std::uint8_t* src, int srcX, std::uint8_t* dst, int dstX, int n) noexcept;
// Sets (on) or clears n bits of row from bit x.
void setBits(std::uint8_t* row, int x, int n, bool on) noexcept;

// The 8 x 8 ordered-dither table, indexed [x mod 8][y mod 8].
int orderedDitherThreshold(int x, int y) noexcept;

// The 16 standard colours of the four-bit form, and the nearest of them to a colour.
extern const Color kStandardPalette16[16];
Color nearestStandardColor(Color color) noexcept;

} // namespace bitloom
