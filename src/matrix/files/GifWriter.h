#pragma once
// Frames of one size written as an animated GIF (two colours: white background, black ink; every
// frame whole, kept on the screen until the next; played over and over), so an animation can be
// looked at in a browser or attached to a report. writeAnimatedGif (PictureExport.h) writes
// the file.

#include "matrix/MatrixBitmap.h"

#include <QByteArray>

#include <vector>

namespace bitloom {

// The file's bytes. A delay is rounded to the GIF's hundredths of a second. Throws Error for no
// frames, frames of different sizes, a delay count other than the frame count, or a delay
// outside 0..655350 ms.
QByteArray animatedGifBytes(const std::vector<MatrixBitmap>& frames, const std::vector<int>& delaysMs);

} // namespace bitloom
