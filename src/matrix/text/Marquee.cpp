#include "Marquee.h"

#include "Canvas.h"
#include "base/Errors.h"
#include "matrix/MatrixBitmap.h"

#include <string>

namespace bitloom {

std::vector<int> marqueeOffsets(int side, int inkStart, int inkEnd, const MarqueeSettings& marquee) {
    if (marquee.step < MarqueeSettings::kMinStep || marquee.step > MarqueeSettings::kMaxStep)
        throw Error("The marquee's step " + std::to_string(marquee.step) + " is outside " +
                    std::to_string(MarqueeSettings::kMinStep) + ".." +
                    std::to_string(MarqueeSettings::kMaxStep));
    inkEnd = std::max(inkEnd, inkStart);
    // Left or up: from `side - inkStart` (all ink past the far edge) down to `-inkEnd - 1` (all
    // ink before 0); right or down: the same path the other way.
    const long long outside = static_cast<long long>(side) - inkStart;
    const long long gone = -static_cast<long long>(inkEnd) - 1;
    const long long travel = outside - gone;
    const long long steps = (travel + marquee.step - 1) / marquee.step; // to reach `gone` or beyond
    const long long frames = marquee.loop ? steps : steps + 1;
    if (frames > MarqueeSettings::kMaxFrames)
        throw Error("The marquee would have " + std::to_string(frames) +
                    " frames; the code file holds at most " + std::to_string(MarqueeSettings::kMaxFrames) +
                    ": take a larger step");
    const bool backwards =
        marquee.direction == MarqueeDirection::Left || marquee.direction == MarqueeDirection::Up;
    std::vector<int> offsets;
    offsets.reserve(std::size_t(frames));
    for (long long i = 0; i < frames; ++i) {
        const long long moved = std::min(i * marquee.step, travel);
        offsets.push_back(int(backwards ? outside - moved : gone + moved));
    }
    return offsets;
}

std::vector<MatrixBitmap> renderMarquee(Canvas& canvas, const TextRenderSettings& settings,
                                        const MarqueeSettings& marquee) {
    const bool across =
        marquee.direction == MarqueeDirection::Left || marquee.direction == MarqueeDirection::Right;
    // The offset the marquee moves is free; the other is checked as a rendering checks it.
    TextRenderSettings checked = settings;
    (across ? checked.offsetX : checked.offsetY) = 0;
    checked.validate();
    if (settings.text.isEmpty())
        throw Error("The marquee has no text to scroll");

    setCanvasFont(canvas, settings);
    const TextRenderResult size = renderedSize(canvas, settings);
    const QRect ink = canvas.inkExtent(settings.text);
    const std::vector<int> offsets = across ? marqueeOffsets(size.width, ink.left(), ink.right(), marquee)
                                            : marqueeOffsets(size.height, ink.top(), ink.bottom(), marquee);
    std::vector<MatrixBitmap> frames;
    frames.reserve(offsets.size());
    for (const int offset : offsets) {
        drawTextAt(canvas, settings, size, across ? offset : settings.offsetX,
                   across ? settings.offsetY : offset);
        frames.push_back(canvas.bitmap());
    }
    return frames;
}

} // namespace bitloom
