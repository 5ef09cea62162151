#include "Animation.h"

#include "base/Errors.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace bitloom {

namespace {

std::string sizeText(const MatrixBitmap& picture) {
    return std::to_string(picture.Width()) + " x " + std::to_string(picture.Height());
}

// The delays for `count` frames: one given for all, or one a frame.
std::vector<int> delaysFor(std::size_t count, std::vector<int> delays) {
    if (delays.size() == 1 && count > 1)
        delays.assign(count, delays.front());
    if (delays.size() != count)
        throw Error(std::to_string(count) + " frames but " + std::to_string(delays.size()) + " delays");
    for (const int delay : delays)
        Animation::checkDelay(delay);
    return delays;
}

void checkFrames(const std::vector<MatrixBitmap>& frames) {
    if (frames.empty())
        throw Error("An animation needs at least one frame");
    Animation::checkFrameCount(static_cast<long long>(frames.size()));
    for (std::size_t i = 1; i < frames.size(); ++i)
        if (frames[i].Width() != frames[0].Width() || frames[i].Height() != frames[0].Height())
            throw Error("Frame " + std::to_string(i + 1) + " is " + sizeText(frames[i]) + ", frame 1 is " +
                        sizeText(frames[0]) + ": every frame must have the same size");
}

} // namespace

Animation::Animation()
    : Animation(MatrixBitmap()) {}

Animation::Animation(MatrixBitmap frame, int delayMs) {
    checkDelay(delayMs);
    frames_.push_back(std::move(frame));
    delays_.push_back(delayMs);
}

Animation::Animation(std::vector<MatrixBitmap> frames, std::vector<int> delaysMs, int fps) {
    checkFps(fps);
    assign(std::move(frames), std::move(delaysMs));
    fps_ = fps;
}

void Animation::assign(std::vector<MatrixBitmap> frames, std::vector<int> delaysMs) {
    checkFrames(frames);
    std::vector<int> delays = delaysFor(frames.size(), std::move(delaysMs));
    frames_ = std::move(frames);
    delays_ = std::move(delays);
}

void Animation::checkIndex(int index, int limit) const {
    if (index < 0 || index >= limit)
        throw ListIndexError(index);
}

const MatrixBitmap& Animation::frame(int index) const {
    checkIndex(index, count());
    return frames_[std::size_t(index)];
}

MatrixBitmap& Animation::frame(int index) {
    checkIndex(index, count());
    return frames_[std::size_t(index)];
}

int Animation::delayMs(int index) const {
    checkIndex(index, count());
    return delays_[std::size_t(index)];
}

void Animation::setDelayMs(int index, int delayMs) {
    checkIndex(index, count());
    checkDelay(delayMs);
    delays_[std::size_t(index)] = delayMs;
}

void Animation::setAllDelaysMs(int delayMs) {
    checkDelay(delayMs);
    std::fill(delays_.begin(), delays_.end(), delayMs);
}

void Animation::setFps(int fps) {
    checkFps(fps);
    fps_ = fps;
}

int Animation::insertCopy(int index, int at) {
    checkIndex(index, count());
    MatrixBitmap copy = frames_[std::size_t(index)];
    insert(at, std::move(copy), delays_[std::size_t(index)]);
    return at;
}

void Animation::insert(int at, MatrixBitmap frame, int delayMs) {
    checkIndex(at, count() + 1);
    checkFrameCount(count() + 1LL);
    checkDelay(delayMs);
    if (frame.Width() != width() || frame.Height() != height())
        throw Error("The frame is " + sizeText(frame) + ", the animation " + sizeText(frames_.front()) +
                    ": every frame must have the same size");
    frames_.insert(frames_.begin() + at, std::move(frame));
    delays_.insert(delays_.begin() + at, delayMs);
}

void Animation::remove(int index) {
    checkIndex(index, count());
    if (count() == 1)
        throw Error("The last frame can't be deleted");
    frames_.erase(frames_.begin() + index);
    delays_.erase(delays_.begin() + index);
}

void Animation::move(int from, int to) {
    checkIndex(from, count());
    checkIndex(to, count());
    const auto rotateOne = [from, to](auto& list) {
        if (from < to)
            std::rotate(list.begin() + from, list.begin() + from + 1, list.begin() + to + 1);
        else
            std::rotate(list.begin() + to, list.begin() + from, list.begin() + from + 1);
    };
    rotateOne(frames_);
    rotateOne(delays_);
}

void Animation::setSize(int width, int height) {
    // Checked before the first frame changes, so a refused size changes none.
    const auto inRange = [](int side) {
        return side >= MatrixBitmap::kMinSide && side <= MatrixBitmap::kMaxSide;
    };
    if (!inRange(width) || !inRange(height))
        frames_.front().setSize(width, height); // throws MatrixBitmap's own message
    for (MatrixBitmap& frame : frames_)
        frame.setSize(width, height);
}

void Animation::checkDelay(int delayMs) {
    if (delayMs < kMinDelayMs || delayMs > kMaxDelayMs)
        throw Error("A frame delay of " + std::to_string(delayMs) + " ms is outside " +
                    std::to_string(kMinDelayMs) + ".." + std::to_string(kMaxDelayMs) + " ms");
}

void Animation::checkFps(int fps) {
    if (fps < kMinFps || fps > kMaxFps)
        throw Error("A frame rate of " + std::to_string(fps) + " is outside " + std::to_string(kMinFps) +
                    ".." + std::to_string(kMaxFps) + " frames a second");
}

void Animation::checkFrameCount(long long count) {
    if (count > kMaxFrames)
        throw Error(std::to_string(count) + " frames: the code file counts at most " +
                    std::to_string(kMaxFrames));
}

int Animation::fpsForDelay(int delayMs) noexcept {
    if (delayMs <= 0)
        return kMaxFps;
    const long rate = std::lround(1000.0 / delayMs);
    return int(std::clamp<long>(rate, kMinFps, kMaxFps));
}

int Animation::delayForFps(int fps) noexcept {
    return int(std::lround(1000.0 / std::clamp(fps, kMinFps, kMaxFps)));
}

} // namespace bitloom
