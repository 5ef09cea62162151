#pragma once
// Writing the matrix as a picture file: BMP (one bit per pixel), XBM or PBM. Ink is what the
// import reads as ink (luminance below 128), so a picture written and opened again is the same
// matrix. Files are written through a temporary file that replaces the target only when complete.

#include "matrix/MatrixBitmap.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace bitloom {

class PosixFile;

enum class PictureFormat { Bmp, Xbm, Pbm };

// The format the file name's extension names (.bmp, .xbm, .pbm, any case); false for another.
bool pictureFormatForPath(const QString& path, PictureFormat& format);
// The format's extension, without the dot: "bmp", "xbm", "pbm".
const char* pictureFormatSuffix(PictureFormat format) noexcept;

// The file's bytes. XBM: "#define NAME_width", "#define NAME_height", "static unsigned char
// NAME_bits[]", NAME a C identifier made from `name`. PBM: binary (P4).
QByteArray bmpBytes(const MatrixBitmap& matrix);
QByteArray xbmBytes(const MatrixBitmap& matrix, const QString& name);
QByteArray pbmBytes(const MatrixBitmap& matrix);

// The XBM name: letters, digits and underscores of `name` (any other character becomes an
// underscore), "image_" before a leading digit, "image" for an empty name.
QString xbmIdentifier(const QString& name);

// The file's bytes written to an open file or stream a megabyte at a time, whatever the picture's
// size; `name` as for xbmBytes. Throws IoError.
void writePicture(PosixFile& file, const MatrixBitmap& matrix, PictureFormat format, const QString& name);

// Writes the matrix to path in the format; an XBM file takes its name from the file name without
// its last extension ("logo.v2.xbm": logo_v2).
// A new file goes beside the target and replaces it when complete, with the replaced file's
// permissions; a link is followed to the file it ends at. A device, a FIFO or a descriptor path
// (/dev/stdout, /dev/fd/N) is written where it is. Throws Error: "Cannot write file", the full
// path in double quotes, a full stop and the system's reason; an existing file is kept when the
// write fails.
void writePictureFile(const QString& path, const MatrixBitmap& matrix, PictureFormat format);
// The same for a name as the system's bytes, which need not be valid text.
void writePictureFile(const QByteArray& localPath, const MatrixBitmap& matrix, PictureFormat format);
// The same in the format the file name's extension names; another extension throws Error, with
// the path, before anything is written.
void writePictureFile(const QString& path, const MatrixBitmap& matrix);

// Frames of one size written as an animated GIF (GifWriter.h), by the same rule for outputs and
// with the same errors; the frames and delays are checked before anything is written.
void writeAnimatedGif(const QByteArray& localPath, const std::vector<MatrixBitmap>& frames,
                      const std::vector<int>& delaysMs);

} // namespace bitloom
