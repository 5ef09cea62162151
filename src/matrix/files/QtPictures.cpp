#include "QtPictures.h"

#include "DecodeLimit.h"
#include "GifCheck.h"
#include "JpegCheck.h"
#include "PngCheck.h"
#include "base/Errors.h"
#include "base/InputFile.h"
#include "matrix/Animation.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace bitloom {

namespace {

bool inkColor(QRgb c) {
    return luminance(qRed(c), qGreen(c), qBlue(c)) < 128;
}

// Rows converted to 32-bit colour at a time, for formats the reduction can't read directly.
constexpr int kBandPixels = 1 << 20;

// Qt decodes these formats into a whole picture first. Its own limit (128 MB) would refuse
// pictures the matrix holds; ours admits every side up to 32767 in one-bit, grey or indexed
// form, and colour pictures up to 1 GiB decoded (16383 x 16383 at 4 bytes a pixel).
constexpr int kQtAllocationLimitMB = kDecodeLimitMiB;

} // namespace

namespace {

// The checks and Qt's decoding, shared by the one-bit and the grey reading.
// A JPEG decoded smaller by a whole factor: the size to ask Qt's reader for, whose decoder then
// shrinks by that factor itself (libjpeg's scaled decoding), rounded up as that decoder rounds.
QSize reducedSize(const QSize& size, int factor) {
    return QSize((size.width() + factor - 1) / factor, (size.height() + factor - 1) / factor);
}

// One picture file open in Qt's reader: checked, its size and the memory it takes decoded
// judged, then read a frame at a time (most formats hold one).
class QtDecoding {
public:
    QtDecoding(const InputFile& file, const std::uint8_t* head, std::size_t headSize, GreyRowSink* asking)
        : file_(file) {
        static const std::uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        const bool png = headSize >= 8 && std::memcmp(head, pngSignature, 8) == 0;
        PngLayout pngLayout;
        if (png)
            pngLayout = checkPngStructure(file);
        if (headSize >= 4 && std::memcmp(head, "GIF8", 4) == 0)
            checkGifStructure(file);
        if (isJpegSignature(head, headSize))
            checkJpegStructure(file);
        if (isWebpSignature(head, headSize))
            checkWebpStructure(file);

        // From the start, whatever an earlier reading of the same open file left.
        if (!device_.open(file.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle) ||
            !device_.seek(0))
            file.refuse(device_.errorString());
        reader_.setDevice(&device_);
        reader_.setDecideFormatFromContent(true);
        // The orientation the file states (a JPEG's or a PNG's or WebP's Exif) applied as Qt reads
        // the picture: the preparation's own turns and flips come after it.
        reader_.setAutoTransform(true);
        format_ = reader_.format();
        // PBM and XBM have readers of our own: Qt's decode a picture whose data ends early without a
        // word, and refuse large ones that the matrix holds.
        static const QByteArray known[] = {"png", "gif", "pgm", "ppm", "jpeg", "webp"};
        if (std::find(std::begin(known), std::end(known), format_) == std::end(known))
            file.refuse(QStringLiteral("It is not a picture in a format Bitloom reads "
                                       "(BMP, PNG, GIF, JPEG, WebP, PBM, PGM, PPM, XBM)."));
        const QSize size = reader_.size();
        if (!size.isValid())
            file.refuse(QStringLiteral("Its %1 header gives no size Bitloom can use.").arg(formatName()));
        if (size.width() < MatrixBitmap::kMinSide || size.width() > MatrixBitmap::kMaxSide ||
            size.height() < MatrixBitmap::kMinSide || size.height() > MatrixBitmap::kMaxSide)
            file.refuse(
                QStringLiteral("The picture is %1 x %2 pixels; the matrix takes 1 to 32767 pixels a side.")
                    .arg(size.width())
                    .arg(size.height()));
        const QImage::Format decodedFormat = reader_.imageFormat();
        depth_ = decodedFormat == QImage::Format_Invalid
                     ? 64
                     : QImage::toPixelFormat(decodedFormat).bitsPerPixel();
        // A JPEG is decoded smaller where the preparation shrinks it anyway (libjpeg's scaled
        // decoding): by the factor the sink accepts, or, where the whole picture would pass the
        // limit, by as much more as still leaves the sink at least its target's size. The sink
        // is asked with the picture as it stands after its stated orientation; the scaled size
        // is the file's own, before it.
        const bool sideways = reader_.transformation() & QImageIOHandler::TransformationRotate90;
        wanted_ = size;
        if (asking && format_ == "jpeg") {
            const int w = sideways ? size.height() : size.width();
            const int h = sideways ? size.width() : size.height();
            int factor = asking->acceptedReduction(w, h);
            const int largest = asking->largestReduction(w, h);
            while (factor < largest && decodedBytes(reducedSize(size, factor)) > limitBytes())
                factor *= 2;
            if (factor > 1) {
                wanted_ = reducedSize(size, factor);
                reader_.setScaledSize(wanted_);
            }
        }
        if (decodedBytes(wanted_) > limitBytes())
            file.refuse(
                QStringLiteral("The picture is %1 x %2 pixels at %3 bits a pixel, %4 MiB decoded; Bitloom "
                               "decodes %5 pictures of at most %6 MiB.")
                    .arg(wanted_.width())
                    .arg(wanted_.height())
                    .arg(depth_)
                    .arg(decodedBytes(wanted_) >> 20)
                    .arg(formatName())
                    .arg(kQtAllocationLimitMB));
        if (png)
            checkPngPixelData(file, pngLayout);
        // Qt's PNG reader decodes a one-bit picture at one bit a pixel, and its JPEG reader a grey
        // one at a byte a pixel, but they judge them against the allocation limit as if they took
        // 4 bytes a pixel: for such a picture, whose size is known and at most 32767 x 32767, the
        // limit is raised to what that judgement needs.
        limitMB_ = kQtAllocationLimitMB + 1;
        if ((png && decodedFormat == QImage::Format_Mono) ||
            (format_ == "jpeg" && decodedFormat == QImage::Format_Grayscale8))
            limitMB_ = std::max(
                limitMB_,
                int((std::uint64_t(wanted_.width()) * std::uint64_t(wanted_.height()) * 4 >> 20) + 1));
        if (sideways)
            wanted_.transpose();
    }

    // The next frame (the picture, for a format of one).
    QImage read() {
        // The limit is one for the whole program, read while the picture is decoded: pictures read
        // at the same time (bitloom-cli --batch) each decode under their own limit, one after another.
        static std::mutex limitLock;
        std::unique_lock<std::mutex> limitHeld(limitLock);
        QImageReader::setAllocationLimit(limitMB_);
        QImage image;
        const bool decoded = reader_.read(&image);
        limitHeld.unlock();
        if (!decoded)
            file_.refuse(
                QStringLiteral("Its %1 data can't be decoded (%2 x %3 pixels at %4 bits a pixel, %5 MiB "
                               "decoded, where Bitloom decodes %1 pictures of at most %6 MiB): %7.")
                    .arg(formatName())
                    .arg(wanted_.width())
                    .arg(wanted_.height())
                    .arg(depth_)
                    .arg(decodedBytes(wanted_) >> 20)
                    .arg(kQtAllocationLimitMB)
                    .arg(reader_.errorString()));
        if (image.size() != wanted_)
            file_.refuse(QStringLiteral("Its %1 data gives %2 x %3 pixels where the header says %4 x %5.")
                             .arg(formatName())
                             .arg(image.width())
                             .arg(image.height())
                             .arg(wanted_.width())
                             .arg(wanted_.height()));
        return image;
    }

    // The frames Qt's reader counts in an animation; 1 or 0 for a still picture.
    int imageCount() const { return reader_.imageCount(); }
    // The delay of the frame read last, in milliseconds.
    int delayMs() const { return reader_.nextImageDelay(); }
    bool isGif() const { return format_ == "gif"; }
    // The size of each picture read.
    QSize size() const { return wanted_; }

private:
    QString formatName() const { return QString::fromLatin1(format_.toUpper()); }
    std::uint64_t decodedBytes(const QSize& size) const {
        return std::uint64_t(size.width()) * std::uint64_t(size.height()) * std::uint64_t(depth_) / 8;
    }
    static std::uint64_t limitBytes() { return std::uint64_t(kQtAllocationLimitMB) << 20; }

    const InputFile& file_;
    QFile device_;
    QImageReader reader_;
    QByteArray format_;
    QSize wanted_; // the picture as read: scaled, and turned as the file states
    int depth_ = 32;
    int limitMB_ = kQtAllocationLimitMB + 1;
};

QImage decodeWithQt(const InputFile& file, const std::uint8_t* head, std::size_t headSize,
                    GreyRowSink* asking = nullptr) {
    return QtDecoding(file, head, headSize, asking).read();
}

int greyOf(QRgb c) {
    return luminance(qRed(c), qGreen(c), qBlue(c));
}

} // namespace

MatrixBitmap readWithQt(const InputFile& file, const std::uint8_t* head, std::size_t headSize) {
    return matrixFromImage(decodeWithQt(file, head, headSize));
}

void readWithQtGrey(const InputFile& file, const std::uint8_t* head, std::size_t headSize,
                    GreyRowSink& sink) {
    greyFromImage(decodeWithQt(file, head, headSize, &sink), sink);
}

void readWithQtFrames(const InputFile& file, const std::uint8_t* head, std::size_t headSize,
                      const QtFrameTarget& target) {
    QtDecoding decoding(file, head, headSize, nullptr);
    // A GIF's frames are our own decoder's (GifFrames.h).
    const int count = decoding.isGif() ? 1 : decoding.imageCount();
    if (count < 2)
        return;
    if (count > Animation::kMaxFrames)
        file.refuse(QStringLiteral("It holds %1 frames, more than the %2 the code file counts.")
                        .arg(count)
                        .arg(Animation::kMaxFrames));
    // Each frame is composed in 32-bit colour; all of them together are held to the decode limit.
    const QSize size = decoding.size();
    const std::uint64_t composedBytes =
        std::uint64_t(count) * std::uint64_t(size.width()) * std::uint64_t(size.height()) * 4;
    if (composedBytes > std::uint64_t(kDecodeLimitMiB) << 20)
        file.refuse(
            QStringLiteral("It holds %1 frames of %2 x %3 pixels, %4 MiB composed at 4 bytes a pixel; "
                           "Bitloom decodes animations of at most %5 MiB (its decode limit).")
                .arg(count)
                .arg(size.width())
                .arg(size.height())
                .arg((composedBytes + (1u << 20) - 1) >> 20)
                .arg(kDecodeLimitMiB));
    if (target.counted)
        target.counted(count);
    for (int i = 0; i < count; ++i) {
        const QImage image = decoding.read();
        if (GreyRowSink* sink = target.greyRows ? target.greyRows() : nullptr) {
            greyFromImage(image, *sink);
            target.frame(MatrixBitmap(), decoding.delayMs());
        } else {
            target.frame(matrixFromImage(image), decoding.delayMs());
        }
    }
}

std::function<GreyPicture(int)> qtReducedDecoder(const InputFile& file, const std::uint8_t* head,
                                                 std::size_t headSize) {
    if (!isJpegSignature(head, headSize))
        return {};
    // The file's bytes, kept: the picture is decoded again from them, not from the file.
    const auto bytes = std::make_shared<QByteArray>(QByteArray::fromStdString(file.readAll()));
    const QString path = file.path();
    return [bytes, path](int factor) {
        QBuffer buffer(bytes.get());
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "jpeg");
        reader.setAutoTransform(true); // as QtDecoding reads it
        const QSize scaled = reducedSize(reader.size(), factor);
        reader.setScaledSize(scaled);
        const QSize wanted =
            reader.transformation() & QImageIOHandler::TransformationRotate90 ? scaled.transposed() : scaled;
        QImage image;
        if (!reader.read(&image) || image.size() != wanted)
            cannotOpenFile(path, QStringLiteral("Its JPEG data can't be decoded at 1/%1 of its size: %2.")
                                     .arg(factor)
                                     .arg(reader.errorString()));
        GreyPictureCollector collector;
        greyFromImage(image, collector);
        return collector.take();
    };
}

void greyFromImage(const QImage& image, GreyRowSink& sink) {
    const int w = image.width();
    const int h = image.height();
    const bool alpha = image.hasAlphaChannel();
    sink.begin(w, h, alpha);
    std::vector<std::uint8_t> grey(std::size_t(w), 255);
    std::vector<std::uint8_t> opacity(std::size_t(w), 255);
    const QImage::Format format = image.format();
    if (format == QImage::Format_Mono || format == QImage::Format_MonoLSB ||
        format == QImage::Format_Indexed8) {
        // The colours of the table, as the one-bit reduction judges them; indexes beyond it black.
        std::uint8_t level[256], seen[256];
        std::fill(std::begin(level), std::end(level), std::uint8_t(0));
        std::fill(std::begin(seen), std::end(seen), std::uint8_t(255));
        const QList<QRgb> table = image.colorTable();
        for (int i = 0; i < std::min<int>(int(table.size()), 256); ++i) {
            level[i] = std::uint8_t(greyOf(table[i]));
            seen[i] = std::uint8_t(qAlpha(table[i]));
        }
        for (int y = 0; y < h; ++y) {
            const uchar* src = image.constScanLine(y);
            for (int x = 0; x < w; ++x) {
                const int i = format == QImage::Format_Indexed8 ? src[x]
                              : format == QImage::Format_Mono   ? (src[x >> 3] >> (7 - (x & 7))) & 1
                                                                : (src[x >> 3] >> (x & 7)) & 1;
                grey[std::size_t(x)] = level[i];
                opacity[std::size_t(x)] = seen[i];
            }
            sink.row(y, grey.data(), alpha ? opacity.data() : nullptr);
        }
        return;
    }
    if (format == QImage::Format_Grayscale8) {
        for (int y = 0; y < h; ++y)
            sink.row(y, image.constScanLine(y), nullptr);
        return;
    }
    // Other formats: a band of rows at a time in 32-bit colour, as the one-bit reduction reads
    // them; the alpha from a band in 32-bit colour with alpha where the picture has one.
    const bool direct = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32;
    const int band = std::max(1, kBandPixels / std::max(1, w));
    for (int top = 0; top < h; top += band) {
        const int rows = std::min(band, h - top);
        const QImage part =
            direct ? image : image.copy(0, top, w, rows).convertToFormat(QImage::Format_RGB32);
        QImage alphaPart;
        if (alpha && format != QImage::Format_ARGB32)
            alphaPart = image.copy(0, top, w, rows).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < rows; ++y) {
            const QRgb* src = reinterpret_cast<const QRgb*>(part.constScanLine(direct ? top + y : y));
            for (int x = 0; x < w; ++x)
                grey[std::size_t(x)] = std::uint8_t(greyOf(src[x]));
            if (alpha) {
                const QRgb* a =
                    alphaPart.isNull() ? src : reinterpret_cast<const QRgb*>(alphaPart.constScanLine(y));
                for (int x = 0; x < w; ++x)
                    opacity[std::size_t(x)] = std::uint8_t(qAlpha(a[x]));
            }
            sink.row(top + y, grey.data(), alpha ? opacity.data() : nullptr);
        }
    }
}

PictureFacts qtFacts(const InputFile& file) {
    QFile device;
    // From the start, whatever an earlier reading of the same open file left.
    if (!device.open(file.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle) || !device.seek(0))
        file.refuse(device.errorString());
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    // The size the picture opens at: turned as the file states.
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (size.isValid() && (reader.transformation() & QImageIOHandler::TransformationRotate90))
        size.transpose();
    if (!size.isValid())
        file.refuse(QStringLiteral("It is not a picture in a format Bitloom reads "
                                   "(BMP, PNG, GIF, JPEG, WebP, PBM, PGM, PPM, XBM)."));
    return {QString::fromLatin1(reader.format().toUpper()), size.width(), size.height(), 0};
}

MatrixBitmap matrixFromImage(const QImage& image) {
    MatrixBitmap matrix(image.width(), image.height());
    const int w = image.width();
    const int h = image.height();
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
    auto setInk = [](std::uint8_t* dst, int x) {
        dst[x >> 3] = static_cast<std::uint8_t>(dst[x >> 3] | (0x80 >> (x & 7)));
    };
    if (image.format() == QImage::Format_Indexed8) {
        // Indexes beyond the table show black, as Qt's own conversion shows them.
        bool ink[256];
        std::fill(std::begin(ink), std::end(ink), true);
        const QList<QRgb> table = image.colorTable();
        for (int i = 0; i < std::min<int>(int(table.size()), 256); ++i)
            ink[i] = inkColor(table[i]);
        for (int y = 0; y < h; ++y) {
            const uchar* src = image.constScanLine(y);
            std::uint8_t* dst = matrix.planeRow(y);
            for (int x = 0; x < w; ++x)
                if (ink[src[x]])
                    setInk(dst, x);
        }
        return matrix;
    }
    if (image.format() == QImage::Format_Grayscale8) {
        for (int y = 0; y < h; ++y) {
            const uchar* src = image.constScanLine(y);
            std::uint8_t* dst = matrix.planeRow(y);
            for (int x = 0; x < w; ++x)
                if (src[x] < 128)
                    setInk(dst, x);
        }
        return matrix;
    }
    // Other formats: a band of rows at a time in 32-bit colour, never the whole picture.
    const bool direct = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32;
    const int band = std::max(1, kBandPixels / std::max(1, w));
    for (int top = 0; top < h; top += band) {
        const int rows = std::min(band, h - top);
        const QImage part =
            direct ? image : image.copy(0, top, w, rows).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < rows; ++y) {
            const QRgb* src = reinterpret_cast<const QRgb*>(part.constScanLine(direct ? top + y : y));
            std::uint8_t* dst = matrix.planeRow(top + y);
            for (int x = 0; x < w; ++x)
                if (inkColor(src[x]))
                    setInk(dst, x);
        }
    }
    return matrix;
}

} // namespace bitloom
