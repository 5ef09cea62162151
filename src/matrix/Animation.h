#pragma once
// An animation: frames of one size, each a matrix shown for its own delay, and a frame rate the
// code file records for firmware that plays at a fixed rate. One frame is the plain matrix every
// output has always written.
//
// Limits are those of the code file: a 16-bit frame count, 16-bit delays in milliseconds and a
// one-byte frame rate. Every change is checked before anything changes, and a refused change
// leaves the animation as it was.

#include "matrix/MatrixBitmap.h"

#include <cstdint>
#include <vector>

namespace bitloom {

class Animation {
public:
    static constexpr int kMaxFrames = 65535;
    static constexpr int kMinDelayMs = 0;
    static constexpr int kMaxDelayMs = 65535;
    static constexpr int kMinFps = 1;
    static constexpr int kMaxFps = 255;
    static constexpr int kDefaultFps = 10;
    static constexpr int kDefaultDelayMs = 100;

    // One frame: a default matrix.
    Animation();
    // One frame.
    explicit Animation(MatrixBitmap frame, int delayMs = kDefaultDelayMs);
    // Frames of one size with their delays (one delay, or one a frame); refused with an Error
    // when there are none, too many, sizes differ, a delay is out of range or the counts differ.
    Animation(std::vector<MatrixBitmap> frames, std::vector<int> delaysMs, int fps = kDefaultFps);

    int count() const noexcept { return int(frames_.size()); }
    bool isAnimated() const noexcept { return frames_.size() > 1; }
    int width() const noexcept { return frames_.front().Width(); }
    int height() const noexcept { return frames_.front().Height(); }

    const MatrixBitmap& frame(int index) const;
    MatrixBitmap& frame(int index);
    const std::vector<MatrixBitmap>& frames() const noexcept { return frames_; }

    int delayMs(int index) const;
    const std::vector<int>& delaysMs() const noexcept { return delays_; }
    void setDelayMs(int index, int delayMs);
    void setAllDelaysMs(int delayMs);

    int fps() const noexcept { return fps_; }
    void setFps(int fps);

    // A copy of frame `index` inserted at `at` (0..count()), with the same delay. Returns `at`.
    int insertCopy(int index, int at);
    // A frame of the animation's size inserted at `at`.
    void insert(int at, MatrixBitmap frame, int delayMs);
    // The last frame stays: removing it is refused.
    void remove(int index);
    // Frame `from` taken out and put back at `to` (both 0..count()-1).
    void move(int from, int to);
    // Every frame takes the new size, each pixel keeping its coordinates (MatrixBitmap::setSize).
    void setSize(int width, int height);
    // Replaces the frames wholly (checked as the constructor checks).
    void assign(std::vector<MatrixBitmap> frames, std::vector<int> delaysMs);

    // Throws Error naming the value unless it is within the limits.
    static void checkDelay(int delayMs);
    static void checkFps(int fps);
    static void checkFrameCount(long long count);

    // The frame rate nearest to one frame every delayMs (at least kMinFps, at most kMaxFps).
    static int fpsForDelay(int delayMs) noexcept;
    // The delay of one frame at fps frames a second, rounded.
    static int delayForFps(int fps) noexcept;

private:
    void checkIndex(int index, int limit) const;

    std::vector<MatrixBitmap> frames_;
    std::vector<int> delays_;
    int fps_ = kDefaultFps;
};

} // namespace bitloom
