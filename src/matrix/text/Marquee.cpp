#include "Marquee.h"

#include "Canvas.h"
#include "base/Errors.h"
#include "matrix/MatrixBitmap.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace bitloom {

namespace {

void checkMarquee(const MarqueeSettings& marquee) {
    if (marquee.step < MarqueeSettings::kMinStep || marquee.step > MarqueeSettings::kMaxStep)
        throw Error("The marquee's step " + std::to_string(marquee.step) + " is outside " +
                    std::to_string(MarqueeSettings::kMinStep) + ".." +
                    std::to_string(MarqueeSettings::kMaxStep));
    if (marquee.gap && (*marquee.gap < MarqueeSettings::kMinGap || *marquee.gap > MarqueeSettings::kMaxGap))
        throw Error("The marquee's gap " + std::to_string(*marquee.gap) + " is outside " +
                    std::to_string(MarqueeSettings::kMinGap) + ".." +
                    std::to_string(MarqueeSettings::kMaxGap));
}

} // namespace

long long marqueePeriod(int side, int inkStart, int inkEnd, const MarqueeSettings& marquee) {
    if (!marquee.loop)
        return 0;
    inkEnd = std::max(inkEnd, inkStart);
    return static_cast<long long>(inkEnd) - inkStart + 1 + (marquee.gap ? *marquee.gap : side);
}

std::vector<int> marqueeOffsets(int side, int inkStart, int inkEnd, const MarqueeSettings& marquee) {
    checkMarquee(marquee);
    inkEnd = std::max(inkEnd, inkStart);
    // Left or up: from `side - inkStart` (all ink past the far edge) down to `-inkEnd - 1` (all
    // ink before 0); right or down: the same path the other way.
    const long long outside = static_cast<long long>(side) - inkStart;
    const long long gone = -static_cast<long long>(inkEnd) - 1;
    const long long travel = outside - gone;
    const long long steps = (travel + marquee.step - 1) / marquee.step; // to reach `gone` or beyond
    const long long period = marqueePeriod(side, inkStart, inkEnd, marquee);
    const long long frames = marquee.loop ? (period + marquee.step - 1) / marquee.step : steps + 1;
    if (frames > MarqueeSettings::kMaxFrames)
        throw Error("The marquee would have " + std::to_string(frames) +
                    " frames; the code file holds at most " + std::to_string(MarqueeSettings::kMaxFrames) +
                    ": take a larger step");
    const bool backwards =
        marquee.direction == MarqueeDirection::Left || marquee.direction == MarqueeDirection::Up;
    std::vector<int> offsets;
    offsets.reserve(std::size_t(frames));
    for (long long i = 0; i < frames; ++i) {
        // A loop's offsets stay within one period; the last step of a pass may be shorter.
        const long long moved = marquee.loop ? i * marquee.step : std::min(i * marquee.step, travel);
        offsets.push_back(int(backwards ? outside - moved : gone + moved));
    }
    return offsets;
}

namespace {

// The line drawn once, unmirrored, with the other offset the frames have: pieces of at most
// kMaxSide pixels along the direction of travel, together covering all the text may touch.
class MarqueeLine {
public:
    MarqueeLine(const Canvas& canvas, const TextRenderSettings& settings, TextRenderResult size, bool across)
        : across_(across) {
        const QRect extent = canvas.inkExtent(settings.text);
        start_ = across ? extent.left() : extent.top();
        const long long length = across ? extent.width() : extent.height();
        for (long long at = 0; at < length; at += MatrixBitmap::kMaxSide) {
            const int part = int(std::min<long long>(MatrixBitmap::kMaxSide, length - at));
            Piece piece{start_ + int(at),
                        MatrixBitmap(across ? part : size.width, across ? size.height : part)};
            Canvas pieceCanvas(piece.bitmap, canvas.ppi());
            pieceCanvas.Font = canvas.Font;
            pieceCanvas.TextOut(across ? -piece.start : settings.offsetX,
                                across ? settings.offsetY : -piece.start, settings.text);
            pieces_.push_back(std::move(piece));
        }
        findInk();
    }

    // The ink along the direction of travel, relative to the text's offset; inkEnd < inkStart
    // for none.
    int inkStart() const { return inkStart_; }
    int inkEnd() const { return inkEnd_; }

    // Adds the ink of the line placed at `offset` along the direction of travel to the frame,
    // which is blank there: the copies of a loop never overlap.
    void drawAt(MatrixBitmap& frame, long long offset) const {
        const long long side = across_ ? frame.Width() : frame.Height();
        for (const Piece& piece : pieces_) {
            const int length = across_ ? piece.bitmap.Width() : piece.bitmap.Height();
            // Positions along the line, relative to the text's offset, that land in the frame.
            const long long from = std::max<long long>({piece.start, inkStart_, -offset});
            const long long to =
                std::min<long long>({piece.start + length - 1LL, inkEnd_, side - 1 - offset});
            if (from > to)
                continue;
            if (across_) {
                for (int y = 0; y < frame.Height(); ++y)
                    copyBits(piece.bitmap.planeRow(y), int(from - piece.start), frame.planeRow(y),
                             int(from + offset), int(to - from + 1));
            } else {
                for (long long p = from; p <= to; ++p)
                    std::memcpy(frame.planeRow(int(p + offset)), piece.bitmap.planeRow(int(p - piece.start)),
                                std::size_t(frame.stride()));
            }
        }
    }

private:
    struct Piece {
        int start; // along the line, relative to the text's offset
        MatrixBitmap bitmap;
    };

    void findInk() {
        for (const Piece& piece : pieces_) {
            const MatrixBitmap& m = piece.bitmap;
            for (int y = 0; y < m.Height(); ++y) {
                const std::uint8_t* row = m.planeRow(y);
                for (int byte = 0; byte < m.stride(); ++byte) {
                    if (row[byte] == 0)
                        continue;
                    if (!across_) {
                        note(piece.start + y);
                        break;
                    }
                    for (int bit = 0; bit < 8; ++bit)
                        if (row[byte] & (0x80 >> bit))
                            note(piece.start + byte * 8 + bit);
                }
            }
        }
    }
    void note(int at) {
        if (inkEnd_ < inkStart_) {
            inkStart_ = inkEnd_ = at;
            return;
        }
        inkStart_ = std::min(inkStart_, at);
        inkEnd_ = std::max(inkEnd_, at);
    }

    bool across_;
    int start_ = 0;
    std::vector<Piece> pieces_;
    int inkStart_ = 0;
    int inkEnd_ = -1;
};

} // namespace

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
    checkMarquee(marquee);

    setCanvasFont(canvas, settings);
    const TextRenderResult size = renderedSize(canvas, settings);
    const MarqueeLine line(canvas, settings, size, across);
    const int side = across ? size.width : size.height;
    const std::vector<int> offsets = marqueeOffsets(side, line.inkStart(), line.inkEnd(), marquee);
    const long long period = marqueePeriod(side, line.inkStart(), line.inkEnd(), marquee);
    const bool ink = line.inkEnd() >= line.inkStart();
    std::vector<MatrixBitmap> frames;
    frames.reserve(offsets.size());
    for (const int offset : offsets) {
        MatrixBitmap frame(size.width, size.height);
        if (ink) {
            line.drawAt(frame, offset);
            if (period > 0) {
                // The passes before and after this one, as far as they reach into the frame.
                for (long long copy = offset - period; copy + line.inkEnd() >= 0; copy -= period)
                    line.drawAt(frame, copy);
                for (long long copy = offset + period; copy + line.inkStart() < side; copy += period)
                    line.drawAt(frame, copy);
            }
        }
        if (settings.flipHorizontal)
            frame.Flip(FlipDirection::fdHorizontal);
        if (settings.flipVertical)
            frame.Flip(FlipDirection::fdVertical);
        frames.push_back(std::move(frame));
    }
    return frames;
}

} // namespace bitloom
