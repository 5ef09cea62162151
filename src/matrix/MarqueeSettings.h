#pragma once
// What a scrolling-text marquee is asked for: a plain value, so that the command line parses it
// without the rendering (matrix/text/Marquee.h makes the frames).

#include <QString>

#include <optional>

namespace bitloom {

enum class MarqueeDirection { Left, Right, Up, Down };

struct MarqueeSettings {
    static constexpr int kMinStep = 1;
    static constexpr int kMaxStep = 32767;
    // The code file counts frames in 16 bits.
    static constexpr int kMaxFrames = 65535;

    static constexpr int kMinGap = 0;
    static constexpr int kMaxGap = 32767;

    MarqueeSettings(MarqueeDirection direction_ = MarqueeDirection::Left, int step_ = 1, bool loop_ = false,
                    std::optional<int> gap_ = std::nullopt)
        : direction(direction_)
        , step(step_)
        , loop(loop_)
        , gap(gap_) {}

    MarqueeDirection direction = MarqueeDirection::Left;
    int step = 1; // pixels a frame
    // A seamless loop: the frames played over and over show the text pass after pass, `gap`
    // blank pixels between the last ink of one pass and the first of the next, so a pass may
    // already enter while the one before leaves. Without a loop the frames run from the one
    // before the first ink enters to the one after the last ink has left.
    bool loop = false;
    // Unset: the matrix's side along the direction (its width for left and right, its height
    // for up and down), so one blank frame parts the passes at a step of 1. Only a loop has it.
    std::optional<int> gap;
};

// The directions as bitloom-cli names them: left, right, up, down.
QString marqueeDirectionName(MarqueeDirection direction);
std::optional<MarqueeDirection> marqueeDirectionFromName(const QString& name);

} // namespace bitloom
