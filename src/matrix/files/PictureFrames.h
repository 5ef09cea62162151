#pragma once
// The frames of a picture file, each made ready for the matrix as an import makes one picture
// ready. A GIF of two or more images gives every image composed as a browser shows it
// (GifFrames.h), with its own delay, an animated WebP every frame as Qt's reader composes it;
// any other picture gives one frame. Needs no Qt Gui for an animated GIF, so bitloom-cli reads
// one with Qt Core alone.

#include "matrix/Animation.h"
#include "matrix/prepare/PrepareSettings.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace bitloom {

// A frame delay under this is shown as kShortGifDelayShownMs by browsers, and so here.
inline constexpr int kShortGifDelayMs = 20;
inline constexpr int kShortGifDelayShownMs = 100;

// The frames of the picture: for an animated GIF or WebP each composed frame reduced as
// readPictureFile reduces the picture with these settings (a transparent pixel stores white, as
// in the plain import), its delay the file's (a short one as browsers show it, a GIF's 65,540 ms
// or more as the animation's 65,535, the longest it holds) and the frame rate
// that of the first delay; for any other picture one frame, readPictureFile's. Errors throw as
// readPictureFile's do: a truncated file with its reason, more than Animation::kMaxFrames frames.
Animation readPictureFrames(const QString& path, const PrepareSettings& settings = {});
// Whether the file is of a kind that may hold frames (a GIF or a WebP, told by its signature,
// whatever its name), so that a caller can keep the plain import's road for any other. A file
// that can't be opened throws FileError, as reading it would.
bool mayHoldFrames(const QByteArray& localPath);
// Told after each frame of an animation is read: the frames done, of how many the file holds.
using FramesProgress = std::function<void(int done, int total)>;
// The same for a name as the system's bytes, which need not be valid text, telling `progress`
// (when set) of each frame read; an exception it throws ends the reading.
Animation readPictureFrames(const QByteArray& localPath, const PrepareSettings& settings = {},
                            const FramesProgress& progress = {});

} // namespace bitloom
