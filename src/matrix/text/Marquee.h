#pragma once
// A scrolling-text marquee: the rendered line moves through the matrix, one frame a step, from
// fully outside on one side to fully outside on the other. Every frame is exactly the rendering
// of the text (renderText) at that frame's offset, offsets beyond the offset fields' ±500
// included; the other offset stays as the settings give it.

#include "TextRender.h"
#include "matrix/MarqueeSettings.h"

#include <vector>

namespace bitloom {

class MatrixBitmap;

// The offsets along the direction of travel, frame by frame, for a matrix `side` pixels long in
// that direction and a text whose ink may touch [inkStart, inkEnd] relative to its offset: from
// the first offset where all ink lies beyond the matrix on the side it comes from, by `step`, up
// to and including the first offset where it lies beyond the other side. Empty ink (inkStart >
// inkEnd) is taken as one pixel at inkStart. Throws Error for a step out of range or more than
// kMaxFrames frames, naming the count.
std::vector<int> marqueeOffsets(int side, int inkStart, int inkEnd, const MarqueeSettings& marquee);

// The frames of the marquee: the settings are validated as renderText validates them (the
// offset along the direction of travel excepted, which the marquee sets); an empty text is
// refused. Throws Error before anything is drawn.
std::vector<MatrixBitmap> renderMarquee(Canvas& canvas, const TextRenderSettings& settings,
                                        const MarqueeSettings& marquee);

} // namespace bitloom
