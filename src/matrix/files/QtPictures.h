#pragma once
// The picture formats Qt decodes (PNG, GIF, PGM, PPM, and JPEG and WebP where Qt's image format
// plugins are installed): the file checked first (PngCheck, GifCheck, JpegCheck),
// its size against the matrix's limits and the memory the decoded picture takes, then decoded by
// Qt's reader from the open file and reduced to one bit a pixel as the import does. The only part
// of picture files that needs Qt Gui.

#include "PictureFacts.h"
#include "base/InputFile.h"
#include "matrix/MatrixBitmap.h"
#include "matrix/prepare/GreyPicture.h"

#include <cstddef>
#include <cstdint>
#include <functional>

class QImage;

namespace bitloom {

// The picture in the file, decoded by Qt; head holds the file's first bytes. Throws FileError.
MatrixBitmap readWithQt(const InputFile& file, const std::uint8_t* head, std::size_t headSize);

// The same picture as grey levels (and alpha where it has transparency), for the preparation.
void readWithQtGrey(const InputFile& file, const std::uint8_t* head, std::size_t headSize, GreyRowSink& sink);

// Where the frames of an animation Qt reads go, one at a time.
struct QtFrameTarget {
    // Asked before each frame: the sink for its grey levels; unset or null: the frame reduced to
    // one bit as readWithQt reduces a picture.
    std::function<GreyRowSink*()> greyRows;
    // Told once, before the first frame: how many frames the animation holds.
    std::function<void(int frames)> counted;
    // Each frame once read, with its delay in milliseconds: the one-bit matrix, or an empty one
    // after grey levels.
    std::function<void(MatrixBitmap, int delayMs)> frame;
};

// The frames of a picture Qt's reader reads as an animation of two or more (an animated WebP),
// each as the reader composes it, checked as readWithQt checks a picture; nothing at all for a
// still picture or a GIF, whose frames are GifFrames.h's. Throws FileError.
void readWithQtFrames(const InputFile& file, const std::uint8_t* head, std::size_t headSize,
                      const QtFrameTarget& target);

// For a JPEG file, a decoder of its picture at 1/factor of its size, working from the file's bytes
// kept in memory, that gives exactly what readWithQtGrey hands a sink that accepts that factor;
// empty for other files.
std::function<GreyPicture(int)> qtReducedDecoder(const InputFile& file, const std::uint8_t* head,
                                                 std::size_t headSize);

// What Qt's reader says of the file's header. Throws FileError for a file it can't read.
PictureFacts qtFacts(const InputFile& file);

// The reduction alone, for a decoded picture: ink where the luminance is below 128.
MatrixBitmap matrixFromImage(const QImage& image);
// The grey levels of a decoded picture: each colour's luminance, the measure of that reduction.
void greyFromImage(const QImage& image, GreyRowSink& sink);

} // namespace bitloom
