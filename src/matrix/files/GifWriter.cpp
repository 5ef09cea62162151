#include "GifWriter.h"

#include "base/Errors.h"

#include <string>

namespace bitloom {

namespace {

constexpr int kMaxDelayMs = 655350; // 65535 hundredths of a second

void put16(QByteArray& out, int value) {
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// LZW codes packed low bit first into data blocks of at most 255 bytes.
class CodeWriter {
public:
    explicit CodeWriter(QByteArray& out)
        : out_(out) {}

    void put(int code, int size) {
        bits_ |= std::uint32_t(code) << count_;
        count_ += size;
        while (count_ >= 8) {
            byte(std::uint8_t(bits_ & 0xFF));
            bits_ >>= 8;
            count_ -= 8;
        }
    }

    void finish() {
        if (count_ > 0)
            byte(std::uint8_t(bits_ & 0xFF));
        if (!block_.isEmpty())
            flushBlock();
        out_.append('\0'); // the empty block that ends the data
    }

private:
    void byte(std::uint8_t b) {
        block_.append(char(b));
        if (block_.size() == 255)
            flushBlock();
    }
    void flushBlock() {
        out_.append(char(block_.size()));
        out_.append(block_);
        block_.clear();
    }

    QByteArray& out_;
    QByteArray block_;
    std::uint32_t bits_ = 0;
    int count_ = 0;
};

// One frame's pixels (0 background, 1 ink) as LZW data with the smallest code size GIF allows.
void writeImageData(QByteArray& out, const MatrixBitmap& frame) {
    constexpr int kMinimumCodeSize = 2;
    constexpr int kClear = 1 << kMinimumCodeSize;
    constexpr int kEnd = kClear + 1;
    constexpr int kAlphabet = 1 << kMinimumCodeSize;
    out.append(char(kMinimumCodeSize));
    CodeWriter codes(out);
    // The strings seen so far as a tree: the code for a string followed by one more index.
    std::vector<std::int16_t> child(std::size_t(4096) * kAlphabet, -1);
    int codeSize = kMinimumCodeSize + 1;
    int last = kEnd; // the highest code given out
    codes.put(kClear, codeSize);
    int prefix = -1;
    for (int y = 0; y < frame.Height(); ++y) {
        const std::uint8_t* row = frame.planeRow(y);
        for (int x = 0; x < frame.Width(); ++x) {
            const int index = (row[x >> 3] >> (7 - (x & 7))) & 1;
            if (prefix < 0) {
                prefix = index;
                continue;
            }
            std::int16_t& next = child[std::size_t(prefix) * kAlphabet + std::size_t(index)];
            if (next >= 0) {
                prefix = next;
                continue;
            }
            codes.put(prefix, codeSize);
            next = std::int16_t(++last);
            if (last >= (1 << codeSize))
                ++codeSize;
            if (last == 4095) {
                // The table is full: start a new one.
                codes.put(kClear, codeSize);
                std::fill(child.begin(), child.end(), std::int16_t(-1));
                codeSize = kMinimumCodeSize + 1;
                last = kEnd;
            }
            prefix = index;
        }
    }
    codes.put(prefix, codeSize);
    codes.put(kEnd, codeSize);
    codes.finish();
}

} // namespace

QByteArray animatedGifBytes(const std::vector<MatrixBitmap>& frames, const std::vector<int>& delaysMs) {
    if (frames.empty())
        throw Error("An animated GIF needs at least one frame");
    if (delaysMs.size() != frames.size())
        throw Error("An animated GIF needs one delay a frame: " + std::to_string(frames.size()) +
                    " frames, " + std::to_string(delaysMs.size()) + " delays");
    const int width = frames.front().Width();
    const int height = frames.front().Height();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].Width() != width || frames[i].Height() != height)
            throw Error("Frame " + std::to_string(i + 1) + " is " + std::to_string(frames[i].Width()) +
                        " x " + std::to_string(frames[i].Height()) + " pixels, frame 1 " +
                        std::to_string(width) + " x " + std::to_string(height) +
                        ": the frames of a GIF have one size");
        if (delaysMs[i] < 0 || delaysMs[i] > kMaxDelayMs)
            throw Error("The delay of frame " + std::to_string(i + 1) + ", " + std::to_string(delaysMs[i]) +
                        " ms, is outside the GIF's 0.." + std::to_string(kMaxDelayMs) + " ms");
    }

    QByteArray out("GIF89a");
    put16(out, width);
    put16(out, height);
    out.append(char(0x80)); // a global table of two colours
    out.append('\0');       // background: entry 0
    out.append('\0');       // no aspect ratio
    out.append("\xFF\xFF\xFF\x00\x00\x00", 6);
    // Played over and over (the NETSCAPE2.0 loop count 0).
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const MatrixBitmap& frame = frames[i];
        if (!frame.isPlane())
            throw Error("Frame " + std::to_string(i + 1) + " is not a one-bit picture");
        // The graphic control: kept on the screen, the delay, no transparency.
        out.append("\x21\xF9\x04\x04", 4);
        put16(out, (delaysMs[i] + 5) / 10);
        out.append("\x00\x00", 2);
        // The image: the whole screen, no table of its own, not interlaced.
        out.append(char(0x2C));
        put16(out, 0);
        put16(out, 0);
        put16(out, width);
        put16(out, height);
        out.append('\0');
        writeImageData(out, frame);
    }
    out.append(char(0x3B));
    return out;
}

} // namespace bitloom
