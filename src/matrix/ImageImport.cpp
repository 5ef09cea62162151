#include "ImageImport.h"

#include "Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <cstdlib>

namespace bitloom {

namespace {

[[noreturn]] void cannotOpen(const QString& path, const QString& reason) {
    throw Error(QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason).toStdString());
}

bool inkColor(QRgb c) {
    return luminance(qRed(c), qGreen(c), qBlue(c)) < 128;
}

} // namespace

MatrixBitmap matrixFromImage(const QImage& image) {
    MatrixBitmap matrix(image.width(), image.height());
    const int w = image.width();
    if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB) {
        // Two palette entries: copy the bits, inverted when entry 0 is the ink; entries on the
        // same side of the threshold make a uniform picture.
        const QImage mono =
            image.format() == QImage::Format_Mono ? image : image.convertToFormat(QImage::Format_Mono);
        const QList<QRgb> table = mono.colorTable();
        const bool inkZero = table.size() > 0 && inkColor(table[0]);
        const bool inkOne = table.size() > 1 ? inkColor(table[1]) : inkZero;
        if (inkZero == inkOne) {
            if (inkOne)
                matrix.Fill(kBlack);
            return matrix;
        }
        const InkBit ink = inkOne ? InkBit::One : InkBit::Zero;
        for (int y = 0; y < mono.height(); ++y)
            matrix.setPackedRow(y, mono.constScanLine(y), ink);
        return matrix;
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        std::uint8_t* dst = matrix.planeRow(y);
        for (int x = 0; x < w; ++x)
            if (inkColor(src[x]))
                dst[x >> 3] = static_cast<std::uint8_t>(dst[x >> 3] | (0x80 >> (x & 7)));
    }
    return matrix;
}

MatrixBitmap readPictureFile(const QString& path) {
    const QFileInfo info(path);
    const QString full = info.absoluteFilePath();
    if (!info.exists())
        cannotOpen(full, QStringLiteral("The file does not exist."));
    if (!info.isFile())
        cannotOpen(full, QStringLiteral("It is not a regular file.")); // a FIFO would block the reader
    QFile file(full);
    if (!file.open(QIODevice::ReadOnly))
        cannotOpen(full, file.errorString() + QLatin1Char('.'));

    QImageReader reader(&file);
    const QSize size = reader.size();
    const int width = size.width(),
              height = std::abs(size.height()); // top-down BMPs report a negative height
    if (width > MatrixBitmap::kMaxSide || height > MatrixBitmap::kMaxSide)
        cannotOpen(full,
                   QStringLiteral("The picture is %1 x %2 pixels; the matrix holds at most 32767 x 32767.")
                       .arg(width)
                       .arg(height));
    // The side limit bounds what decoding can take; Qt's own default limit would refuse large
    // colour pictures the matrix can hold.
    reader.setAllocationLimit(0);
    QImage image;
    if (!reader.read(&image))
        cannotOpen(full, reader.errorString() + QLatin1Char('.'));
    if (image.width() > MatrixBitmap::kMaxSide || image.height() > MatrixBitmap::kMaxSide)
        cannotOpen(full, QStringLiteral("The picture is larger than 32767 x 32767 pixels."));
    return matrixFromImage(image);
}

} // namespace bitloom
