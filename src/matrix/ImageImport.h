#pragma once
// Reading a picture file into the matrix: the file's size and pixels, reduced to black and
// white as a copy into a two-colour bitmap (black entry 0, white entry 1) does: a colour is ink
// when its luminance is below 128. Shared by the window's Open Image BMP and bitloom-cli --image.

#include "MatrixBitmap.h"

#include <QString>

class QImage;

namespace bitloom {

// Throws Error with a text that begins "Cannot open file " and names the file in double quotes
// when the file can't be opened, is not a regular file, can't be decoded or is larger than
// 32767 pixels on a side.
MatrixBitmap readPictureFile(const QString& path);

// The reduction alone, for a decoded picture.
MatrixBitmap matrixFromImage(const QImage& image);

} // namespace bitloom
