#pragma once
// Writing the matrix as a picture file: BMP (one bit per pixel), XBM or PBM. Ink is what the
// import reads as ink (luminance below 128), so a picture written and opened again is the same
// matrix. Files are written through a temporary file that replaces the target only when complete.

#include "MatrixBitmap.h"

#include <QByteArray>
#include <QString>

namespace bitloom {

enum class PictureFormat { Bmp, Xbm, Pbm };

// The format the file name's extension names (.bmp, .xbm, .pbm, any case); false for another.
bool pictureFormatForPath(const QString& path, PictureFormat& format);

// The file's bytes. XBM: "#define NAME_width", "#define NAME_height", "static unsigned char
// NAME_bits[]", NAME a C identifier made from `name`. PBM: binary (P4).
QByteArray bmpBytes(const MatrixBitmap& matrix);
QByteArray xbmBytes(const MatrixBitmap& matrix, const QString& name);
QByteArray pbmBytes(const MatrixBitmap& matrix);

// Writes the matrix to path in the format; an XBM file takes its name from the file's base name.
// Throws Error with the path and the system's reason; an existing file is kept when the write fails.
void writePictureFile(const QString& path, const MatrixBitmap& matrix, PictureFormat format);

} // namespace bitloom
