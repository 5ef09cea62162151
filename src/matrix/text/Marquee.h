#pragma once
// A scrolling-text marquee: the rendered line moves through the matrix, one frame a step, from
// the frame before its first ink column (or row) enters to the frame after its last one has
// left; a loop repeats the line a gap apart instead. The line is drawn once and every frame is
// taken from it: each frame is exactly the rendering of the text (renderText) at that frame's
// offset, offsets beyond the offset fields' ±500 included, and in a loop where two passes show
// at once, the two renderings together. The other offset stays as the settings give it.

#include "TextRender.h"
#include "matrix/MarqueeSettings.h"

#include <vector>

namespace bitloom {

class MatrixBitmap;

// The offsets along the direction of travel, frame by frame, for a matrix `side` pixels long in
// that direction and a text whose ink covers [inkStart, inkEnd] relative to its offset: from
// the first offset where all ink lies beyond the matrix on the side it comes from, by `step`, up
// to and including the first offset where it lies beyond the other side; in a loop, as many as
// one period takes (marqueePeriod), from the same first offset. Empty ink (inkStart > inkEnd)
// is taken as one pixel at inkStart. Throws Error for a step or gap out of range or more than
// kMaxFrames frames, naming the count.
std::vector<int> marqueeOffsets(int side, int inkStart, int inkEnd, const MarqueeSettings& marquee);

// In a loop, the distance from one pass of the text to the next: its ink's length and the gap
// (the side when none is set); 0 without a loop.
long long marqueePeriod(int side, int inkStart, int inkEnd, const MarqueeSettings& marquee);

// The frames of the marquee: the settings are validated as renderText validates them (the
// offset along the direction of travel excepted, which the marquee sets); an empty text is
// refused. Throws Error before any frame is made.
std::vector<MatrixBitmap> renderMarquee(Canvas& canvas, const TextRenderSettings& settings,
                                        const MarqueeSettings& marquee);

} // namespace bitloom
