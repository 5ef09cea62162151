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

    MarqueeDirection direction = MarqueeDirection::Left;
    int step = 1; // pixels a frame
    // A seamless loop: the last frame, blank like the first, is left out, so playing the frames
    // over and over shows each pass followed by the next with one blank frame between.
    bool loop = false;
};

// The directions as bitloom-cli names them: left, right, up, down.
QString marqueeDirectionName(MarqueeDirection direction);
std::optional<MarqueeDirection> marqueeDirectionFromName(const QString& name);

} // namespace bitloom
