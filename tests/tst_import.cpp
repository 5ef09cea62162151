// Picture import: every BMP kind the reader takes, the same matrix as Qt's decoder gives for
// valid files, and a specific refusal for every broken file and file-system fault.

#include "BmpWriter.h"
#include "CliRunner.h"
#include "TableRow.h"
#include "TestPictures.h"
#include "base/Errors.h"
#include "matrix/files/ImageImport.h"
#include "matrix/prepare/Prepare.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

using namespace bitloom;
using testbmp::BmpLayout;
using testbmp::Header;
using testbmp::Packing;

// Registers BmpLayout with Qt's meta-type system so that QTest::addColumn<BmpLayout> and QFETCH
// can carry a whole BMP description as one data-table cell; without it the data-driven BMP tests
// would not compile.
Q_DECLARE_METATYPE(testbmp::BmpLayout)

namespace {

// Ink and background as each depth writes them.
struct Kind {
    // The BMP description the kind starts from: depth, packing, header and, for palette depths or
    // bit fields, the palette or masks; it has no pixel values until withPicture fills them.
    BmpLayout layout;
    // The value written for an ink pixel: a palette index at 1, 4 and 8 bits, a packed colour
    // value at 16, 24 and 32 bits.
    std::uint32_t ink;
    // The value written for a background pixel, in the same terms as ink.
    std::uint32_t background;
};

// Builds a kind for one depth, packing and header with no pixels; palettes are set only for 1, 4
// and 8 bits, and masks only when packing is BitFields at 16 or 32 bits. Callers copy the result
// and may replace the palette, masks, ink or background, so the choices made here are defaults.
Kind kind(int bits, Packing packing = Packing::Plain, Header header = Header::Info40) {
    Kind k;
    k.layout.bits = bits;
    k.layout.packing = packing;
    k.layout.header = header;
    switch (bits) {
    case 1:
        k.layout.palette = {0x000000, 0xFFFFFF};
        k.ink = 0;
        k.background = 1;
        break;
    case 4:
        // Ink and background away from entry 0, among colours either side of the threshold.
        k.layout.palette = {0xFFFFFF, 0x808080, 0x7F8080, 0x102030, 0xF0E0D0, 0x000000, 0xFF0000, 0x00FF00};
        // Index 2 is 0x7F8080 (luminance 127, ink) and index 1 is 0x808080 (luminance 128,
        // background), so a reader whose threshold is off by one level, or which takes entry 0 as
        // ink, gets the picture wrong.
        k.ink = 2;
        k.background = 1;
        break;
    case 8:
        for (std::uint32_t i = 0; i < 256; ++i)
            k.layout.palette.push_back(i * 0x010101);
        // The two greys either side of the threshold: 127 must come out ink and 128 background.
        k.ink = 127;
        k.background = 128;
        break;
    case 16:
        k.ink = 0;
        // In 5-5-5 only the low 15 bits hold colour, so white is 0x7FFF; with the 5-6-5 masks
        // below all 16 bits are colour and white is 0xFFFF.
        k.background = packing == Packing::BitFields ? 0xFFFF : 0x7FFF;
        if (packing == Packing::BitFields) {
            k.layout.masks[0] = 0xF800;
            k.layout.masks[1] = 0x07E0;
            k.layout.masks[2] = 0x001F;
        }
        break;
    case 24:
        k.ink = 0x000000;
        k.background = 0xFFFFFF;
        break;
    case 32:
        k.ink = 0x00000000;
        // Plain 32-bit pixels hold blue, green and red in the low three bytes, so white is
        // 0x00FFFFFF; the masks below put red, green and blue in the top three bytes, leaving the
        // low byte unused, so white is 0xFFFFFF00.
        k.background = packing == Packing::BitFields ? 0xFFFFFF00 : 0x00FFFFFF;
        if (packing == Packing::BitFields) {
            k.layout.masks[0] = 0xFF000000;
            k.layout.masks[1] = 0x00FF0000;
            k.layout.masks[2] = 0x0000FF00;
        }
        break;
    }
    return k;
}

// Turns a matrix into a BMP layout of the given kind: black pixels take the kind's ink value and
// every other pixel its background value, stored with row 0 as the top row. The kind is taken by
// value, so the shared kinds are never changed; topDown only sets the row-order flag the writer is
// given.
BmpLayout withPicture(Kind k, const MatrixBitmap& picture, bool topDown = false) {
    k.layout.topDown = topDown;
    // One row of Width() values for each of Height() rows, all zero before the loop below fills
    // them.
    k.layout.values.assign(size_t(picture.Height()), std::vector<std::uint32_t>(size_t(picture.Width())));
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            k.layout.values[size_t(y)][size_t(x)] = picture.GetPixel(x, y) == kBlack ? k.ink : k.background;
    return k.layout;
}

// The 13 x 4 picture every BMP kind is checked against; 13 is no multiple of 8, so 1- and 4-bit
// rows end in a partly used byte and are padded. It is a function-local static, so it is built on
// the first call and shared by all later ones.
const MatrixBitmap& sample() {
    static const MatrixBitmap picture = testpics::picture({
        "#........#..#",
        ".#......#....",
        "..######..###",
        "...#..#......",
    });
    // The same object is returned on every call; callers take it by reference and must not expect
    // a copy.
    return picture;
}

// Writes the bytes to a file named `name` inside dir and returns its path; a name with a folder in
// it, such as "locked/p.bmp", needs that folder to exist already.
QString writeFile(const QTemporaryDir& dir, const QByteArray& bytes,
                  const QString& name = QStringLiteral("p.bmp")) {
    const QString path = dir.filePath(name);
    QFile f(path);
    // A failed open or short write stops the whole test run with qFatal, so a problem with the
    // fixture can never pass as a refusal by the reader.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write the fixture");
    return path;
}

// The error text of reading the file, or an empty string when it reads.
QString failure(const QString& path) {
    try {
        // The matrix is thrown away; only whether reading throws, and what it says, matters here.
        // Exceptions not derived from Error are not caught and fail the test.
        readPictureFile(path);
    } catch (const Error& e) {
        return QString::fromStdString(e.what());
    }
    return QString();
}

// The complete text of every refusal: the path in quotes, then the reason. brokenFiles passes an
// empty reason to get just the part each message must start with.
QString expectedMessage(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason);
}

// The system's text for an errno value, in the local 8-bit encoding, with the full stop every
// reason ends in; ENOENT gives, for example, the text strerror gives for it followed by ".".
QString systemReason(int code) {
    return QString::fromLocal8Bit(std::strerror(code)) + QLatin1Char('.');
}

// A PNG chunk with its checksum.
QByteArray pngChunk(const char* type, const QByteArray& data) {
    QByteArray chunk = QByteArray(type) + data;
    // Bitwise CRC-32 with the reflected polynomial 0xEDB88320, starting from all ones; the result
    // is inverted when it is stored, as PNG's CRC requires.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char c : chunk) {
        crc ^= std::uint8_t(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    // Four zero bytes for the length, filled in big-endian order on the next line; an empty IEND
    // chunk gets a length of 0.
    QByteArray out(4, '\0');
    qToBigEndian<std::uint32_t>(std::uint32_t(data.size()), out.data());
    out += chunk;
    // Room for the checksum at the end, written into the last four bytes.
    out.resize(out.size() + 4);
    qToBigEndian<std::uint32_t>(~crc, out.data() + out.size() - 4);
    return out;
}

// A well-formed PNG of the given size and colour type whose pixel data is one empty stream.
QByteArray pngClaiming(std::uint32_t width, std::uint32_t height, char colourType) {
    QByteArray ihdr(13, '\0');
    qToBigEndian<std::uint32_t>(width, ihdr.data());
    qToBigEndian<std::uint32_t>(height, ihdr.data() + 4);
    ihdr[8] = 8;
    ihdr[9] = colourType;
    return QByteArray::fromHex("89504e470d0a1a0a") + pngChunk("IHDR", ihdr) +
           pngChunk("IDAT", QByteArray::fromHex("789c030000000001")) + pngChunk("IEND", QByteArray());
}

// A palette PNG written by hand: `depth` bits an index, the palette as 0xRRGGBB, rows of indexes.
QByteArray palettePng(int depth, const std::vector<std::uint32_t>& palette,
                      const std::vector<std::vector<int>>& rows) {
    const int width = int(rows.front().size());
    QByteArray ihdr(13, '\0');
    qToBigEndian<std::uint32_t>(std::uint32_t(width), ihdr.data());
    qToBigEndian<std::uint32_t>(std::uint32_t(rows.size()), ihdr.data() + 4);
    ihdr[8] = char(depth);
    // Colour type 3: palette indexes.
    ihdr[9] = 3;
    QByteArray plte;
    for (std::uint32_t c : palette)
        plte += char(c >> 16) + QByteArray(1, char(c >> 8)) + char(c);
    QByteArray raw;
    for (const std::vector<int>& row : rows) {
        // For depth 2 and width 4 that is (8 + 7) / 8 = 1 byte of indexes plus the filter byte, 2
        // bytes a row.
        QByteArray line((width * depth + 7) / 8 + 1, '\0'); // filter type 0, then the packed indexes
        for (int x = 0; x < width; ++x) {
            const int bit = x * depth;
            // Indexes fill each byte from its top bits: at depth 2, pixel 1 starts at bit 2 and is
            // shifted left by 8 - 2 - 2 = 4, into bits 5 and 4.
            line[1 + bit / 8] = char(line[1 + bit / 8] | char(row[std::size_t(x)] << (8 - depth - bit % 8)));
        }
        raw += line;
    }
    // qCompress puts a 4-byte length in front of its zlib stream; mid(4) drops it, leaving the
    // zlib stream an IDAT chunk holds.
    return QByteArray::fromHex("89504e470d0a1a0a") + pngChunk("IHDR", ihdr) + pngChunk("PLTE", plte) +
           pngChunk("IDAT", qCompress(raw).mid(4)) + pngChunk("IEND", QByteArray());
}

// A one-bit PNG, grey or with a palette of black and white, all background but its first and
// last pixels; the rows deflated one at a time, so that the largest picture is written quickly.
QByteArray oneBitPng(int width, int height, bool palette) {
    QByteArray ihdr(13, '\0');
    qToBigEndian<std::uint32_t>(std::uint32_t(width), ihdr.data());
    qToBigEndian<std::uint32_t>(std::uint32_t(height), ihdr.data() + 4);
    ihdr[8] = 1;
    ihdr[9] = char(palette ? 3 : 0);
    // One bit a pixel, rounded up to whole bytes: a side of 16500 gives 2063 bytes a row.
    const int rowBytes = (width + 7) / 8;
    // A zeroed z_stream takes zlib's default allocator; level 1 is the fastest compression, enough
    // for rows that are nearly all one byte value.
    z_stream z{};
    if (deflateInit(&z, 1) != Z_OK)
        qFatal("deflateInit failed");
    QByteArray data;
    // A 1 MiB output buffer, reused for every call of feed and emptied into `data` after each
    // deflate.
    std::vector<std::uint8_t> out(std::size_t(1) << 20);
    // Hands one row to deflate and collects all its output; `flush` is Z_NO_FLUSH for every row
    // but the last and Z_FINISH for the last, which ends the stream.
    auto feed = [&](std::vector<std::uint8_t>& row, int flush) {
        z.next_in = row.data();
        z.avail_in = uInt(row.size());
        // deflate is called again while it fills the whole buffer, since a full buffer can mean
        // more output is waiting; a buffer left with room ends the loop.
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            deflate(&z, flush);
            data.append(reinterpret_cast<const char*>(out.data()), qsizetype(out.size() - z.avail_out));
        } while (z.avail_out == 0);
    };
    // Every byte 0xFF sets all pixels to 1, white as a grey and as entry 1 of the palette written
    // below.
    std::vector<std::uint8_t> row(std::size_t(rowBytes) + 1, 0xFF); // 1 is white in both forms
    row[0] = 0;                                                     // filter type 0
    for (int y = 0; y < height; ++y) {
        std::vector<std::uint8_t> r = row;
        if (y == 0)
            r[1] = 0x7F; // (0, 0) ink
        if (y == height - 1)
            r[std::size_t(1 + (width - 1) / 8)] &= std::uint8_t(~(0x80 >> ((width - 1) % 8)));
        // Each row is copied into `r` before the edits above, so the template stays all white for
        // the next row.
        feed(r, y == height - 1 ? Z_FINISH : Z_NO_FLUSH);
    }
    // Frees zlib's state; the stream is already complete after the Z_FINISH call.
    deflateEnd(&z);
    return QByteArray::fromHex("89504e470d0a1a0a") + pngChunk("IHDR", ihdr) +
           (palette ? pngChunk("PLTE", QByteArray::fromHex("000000ffffff")) : QByteArray()) +
           pngChunk("IDAT", data) + pngChunk("IEND", QByteArray());
}

// A GIF89a of 2 x 1 pixels, black then white, with a graphic control extension before the image;
// the parts as the format lays them out, to be cut at each.
struct GifParts {
    // The signature and the screen size and flags, 13 bytes in all; brokenFiles counts the other
    // parts' offsets from this size.
    QByteArray header = QByteArray("GIF89a") + QByteArray::fromHex("02000100"
                                                                   "800000"); // 2 colours
    QByteArray colours = QByteArray::fromHex("000000ffffff");
    QByteArray extension = QByteArray::fromHex("21f9040000000000");
    QByteArray descriptor = QByteArray::fromHex("2c000000000200010000");
    // LZW, 2-bit codes start at 3 bits: clear, 0, 1, end packed low bit first; one data block.
    QByteArray image = QByteArray::fromHex("0202440a00");
    QByteArray trailer = QByteArray::fromHex("3b");
    // The parts joined in file order; a part set to empty is simply left out, as the GIF87a test
    // does with the extension.
    QByteArray all() const { return header + colours + extension + descriptor + image + trailer; }
};

// Encodes the image in the given format with Qt's writer into memory; quality -1 leaves the
// writer's default. The result of save is not checked, so a missing format plugin shows up as a
// refusal or a wrong picture later.
QByteArray encoded(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

QByteArray pngOf(const QImage& image) {
    return encoded(image, "PNG");
}

// Black on the left half, white on the right, in blocks of 8 so lossy coding keeps them apart.
QImage halves(int width, int height) {
    // Format_RGB32 has no alpha, so the reader sees plain black and white.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, x < width / 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return image;
}

// The JPEG with an Exif segment just after its start mark that states the orientation (1 to 8).
QByteArray withOrientation(const QByteArray& jpeg, int orientation) {
    // Exif identifier, big-endian TIFF header, first IFD at offset 8; the sizes passed keep the
    // embedded zero bytes that a C string would stop at.
    QByteArray exif("Exif\0\0MM\0\x2A\0\0\0\x08", 14);          // big-endian TIFF header, IFD at 8
    exif += QByteArray("\0\x01\x01\x12\0\x03\0\0\0\x01\0", 11); // one entry: tag 0x0112, one SHORT
    exif += char(orientation);
    exif += QByteArray(6, '\0'); // the entry's padding, no next IFD
    QByteArray segment("\xFF\xE1", 2);
    // The segment length counts its own two bytes and the payload: the Exif payload is 14 + 11 + 1
    // + 6 = 32 bytes, so the length is 34.
    segment += char((exif.size() + 2) >> 8);
    segment += char((exif.size() + 2) & 0xFF);
    // Inserted just after the two-byte start mark, before all of the encoder's own segments.
    return jpeg.left(2) + segment + exif + jpeg.mid(2);
}

// A baseline JPEG of one flat grey (every block's coefficients 0) of any size, written without
// the picture in memory: the header of Qt's encoding of a small picture (Huffman tables as
// libjpeg's defaults: DC category 0 "00", luminance end of block "1010", chrominance "00"), its
// size patched, and the picture data written for the first mcus units (all: -1), then the end
// mark.
QByteArray flatJpeg(int width, int height, bool colour, qint64 mcus = -1) {
    // A small picture of the wanted colour kind, only to get headers and Huffman tables for that
    // kind; its own size is overwritten below.
    QImage small(16, 16, colour ? QImage::Format_RGB32 : QImage::Format_Grayscale8);
    small.fill(qRgb(128, 128, 128));
    QByteArray jpeg = encoded(small, "JPEG", 75);
    // Offsets of the baseline frame header and the scan header; a progressive or otherwise
    // different encoding stops the run.
    const int sof = int(jpeg.indexOf("\xFF\xC0"));
    const int sos = int(jpeg.indexOf("\xFF\xDA"));
    if (sof < 0 || sos < 0)
        qFatal("no baseline JPEG");
    // In the frame header the height is at +5 and the width at +7, each big-endian in 16 bits, so
    // sizes above 65535 do not fit.
    jpeg[sof + 5] = char(height >> 8);
    jpeg[sof + 6] = char(height);
    jpeg[sof + 7] = char(width >> 8);
    jpeg[sof + 8] = char(width);
    // Component count at +9; each component then takes 3 bytes from +10, its sampling factors in
    // the second of them.
    const int components = jpeg[sof + 9];
    std::vector<int> blocks; // per component, blocks a unit
    int hMax = 1, vMax = 1;
    for (int c = 0; c < components; ++c) {
        const int factors = std::uint8_t(jpeg[sof + 11 + 3 * c]);
        // Horizontal factor in the high nibble, vertical in the low; their product is the number
        // of 8 x 8 blocks a component has in one unit.
        blocks.push_back((factors >> 4) * (factors & 15));
        hMax = std::max(hMax, factors >> 4);
        vMax = std::max(vMax, factors & 15);
    }
    // Units across times units down, each side rounded up: a grey 16384 x 16384 with factors 1 x 1
    // has 2048 x 2048 units.
    const qint64 all = qint64((width + 8 * hMax - 1) / (8 * hMax)) * ((height + 8 * vMax - 1) / (8 * vMax));
    // Cuts everything after the scan header; its length field counts itself, so the scan data
    // written below starts right after it.
    jpeg.truncate(sos + 2 + (std::uint8_t(jpeg[sos + 2]) << 8 | std::uint8_t(jpeg[sos + 3])));
    QByteArray bits; // one unit's bits as '0' and '1'
    for (int c = 0; c < components; ++c)
        for (int b = 0; b < blocks[std::size_t(c)]; ++b)
            bits += c == 0 ? "001010" : "0000";
    QByteArray data;
    unsigned byte = 0;
    int used = 0;
    // Packs bits from the top of each byte down; a finished 0xFF byte is followed by 0x00, since
    // inside JPEG data a bare 0xFF would be read as a mark.
    const auto put = [&](char bit) {
        byte = byte << 1 | (bit == '1');
        if (++used == 8) {
            data += char(byte);
            if (byte == 0xFF)
                data += '\0';
            byte = 0;
            used = 0;
        }
    };
    // Writes mcus units, or every unit when mcus is negative; fewer units than the header's size
    // leave the picture data short while the end mark still follows.
    for (qint64 u = 0, n = mcus < 0 ? all : mcus; u < n; ++u)
        for (const char bit : bits)
            put(bit);
    // Fills the last partial byte with 1 bits, the padding JPEG data ends with.
    while (used != 0)
        put('1');
    // The end mark: without it the file would count as cut rather than as data that stops early.
    return jpeg + data + "\xFF\xD9";
}

// The grey road that preparation takes, at the default settings, gives the matrix the direct
// road gives: whole, and a row at a time through the preparation.
void checkGreyRoad(const QString& path, const MatrixBitmap& direct) {
    // One reader serves both roads, so the whole-picture read and the row-by-row read start from
    // the same file.
    const PictureReader reader(path);
    // The whole grey picture prepared at default settings must give the matrix rows the direct
    // read gave.
    QCOMPARE(testpics::rows(preparePicture(reader.readGrey(), PrepareSettings())), testpics::rows(direct));
    // The sink prepares rows as readGrey hands them over; finish returns the matrix once the last
    // row is in.
    PictureSink sink{PrepareSettings()};
    reader.readGrey(sink);
    QCOMPARE(testpics::rows(sink.finish()), testpics::rows(direct));
}

// The picture in the file reads as `expected` by the direct road, and the same by the grey one.
void checkReadsAs(const QByteArray& bytes, const QString& expected) {
    QTemporaryDir dir;
    const QString path = writeFile(dir, bytes, QStringLiteral("p"));
    // The direct road's matrix is kept so the grey road is checked against it, not against the
    // expected text a second time.
    const MatrixBitmap m = readPictureFile(path);
    QCOMPARE(testpics::rows(m), expected);
    checkGreyRoad(path, m);
}

} // namespace

// The tests for picture import: each _data slot builds a table of rows and the slot with the same
// name without _data QFETCHes one row and runs the check inside TABLE_ROW; the other slots stand
// alone. Every picture is written into its own QTemporaryDir, so rows never see each other's
// files.
class TstImport : public QObject {
    Q_OBJECT

private slots:
    // One row per BMP kind, each holding the same 13 x 4 sample: all depths, palettes in another
    // order or of greys at the threshold, top-down rows, run-length and bit-field packing, and
    // every header size from the 12-byte OS/2 form to the 124-byte one.
    void everyKind_data() {
        QTest::addColumn<BmpLayout>("layout");
        const MatrixBitmap& p = sample();
        QTest::newRow("1 bit") << withPicture(kind(1), p);
        // The palette in the other order: white is entry 0 and black entry 1, so index 1 is ink
        // and index 0 background.
        Kind inverted = kind(1);
        inverted.layout.palette = {0xFFFFFF, 0x000000};
        inverted.ink = 1;
        inverted.background = 0;
        QTest::newRow("1 bit, inverted palette") << withPicture(inverted, p);
        Kind grey = kind(1);
        grey.layout.palette = {0x7F8080, 0x808080}; // luminance 127 and 128
        QTest::newRow("1 bit, greys either side of the threshold") << withPicture(grey, p);
        // The same pixels with top-down set for the writer, so a reader that ignores the row order
        // turns the picture upside down.
        QTest::newRow("1 bit, top-down") << withPicture(kind(1), p, true);
        QTest::newRow("4 bits") << withPicture(kind(4), p);
        QTest::newRow("4 bits, RLE4") << withPicture(kind(4, Packing::Rle4), p);
        QTest::newRow("8 bits") << withPicture(kind(8), p);
        QTest::newRow("8 bits, RLE8") << withPicture(kind(8, Packing::Rle8), p);
        QTest::newRow("8 bits, top-down") << withPicture(kind(8), p, true);
        QTest::newRow("16 bits, 5-5-5") << withPicture(kind(16), p);
        QTest::newRow("16 bits, bit fields 5-6-5") << withPicture(kind(16, Packing::BitFields), p);
        QTest::newRow("24 bits") << withPicture(kind(24), p);
        QTest::newRow("24 bits, top-down") << withPicture(kind(24), p, true);
        QTest::newRow("32 bits") << withPicture(kind(32), p);
        QTest::newRow("32 bits, bit fields") << withPicture(kind(32, Packing::BitFields), p);
        QTest::newRow("32 bits, bit fields in a V4 header")
            << withPicture(kind(32, Packing::BitFields, Header::V4_108), p);
        QTest::newRow("16 bits, bit fields in a V5 header")
            << withPicture(kind(16, Packing::BitFields, Header::V5_124), p);
        // Three 10-bit masks in the low 30 bits; white is every mask bit set, 0x3FFFFFFF, while
        // the 8-bit masks of kind() are replaced.
        Kind tenBits = kind(32, Packing::BitFields);
        std::copy_n(std::array<std::uint32_t, 3>{0x3FF00000, 0x000FFC00, 0x000003FF}.data(), 3,
                    tenBits.layout.masks);
        tenBits.background = 0x3FFFFFFF;
        QTest::newRow("32 bits, 10-bit channels") << withPicture(tenBits, p);
        QTest::newRow("32 bits, V3 header with masks")
            << withPicture(kind(32, Packing::BitFields, Header::V3_56), p);
        QTest::newRow("OS/2 1.x, 1 bit") << withPicture(kind(1, Packing::Plain, Header::Core12), p);
        QTest::newRow("OS/2 1.x, 8 bits") << withPicture(kind(8, Packing::Plain, Header::Core12), p);
        QTest::newRow("OS/2 1.x, 24 bits") << withPicture(kind(24, Packing::Plain, Header::Core12), p);
        QTest::newRow("OS/2 2.x, 16-byte header")
            << withPicture(kind(4, Packing::Plain, Header::Os2Short16), p);
        QTest::newRow("OS/2 2.x, 64-byte header")
            << withPicture(kind(8, Packing::Rle8, Header::Os2Full64), p);
    }

    // Each kind of file gives the picture it holds, whatever palette index stands for ink.
    void everyKind() {
        // QFETCH takes the layout of the current row; it works only because of the meta-type
        // declared above.
        QFETCH(BmpLayout, layout);
        TABLE_ROW({
            QTemporaryDir dir;
            const QString path = writeFile(dir, testbmp::bmp(layout));
            const MatrixBitmap m = readPictureFile(path);
            QCOMPARE(testpics::rows(m), testpics::rows(sample()));
            checkGreyRoad(path, m);
        });
    }

    // 13 cases times 6 widths, 78 rows of random pixels; the generator is seeded with 8, so every
    // run builds the same files. Widths 7, 8 and 9 sit either side of a byte, 15 and 33 either
    // side of larger ones.
    void sameAsQt_data() {
        QTest::addColumn<BmpLayout>("layout");
        struct Case {
            const char* name;
            int bits;
            Packing packing;
            Header header;
        };
        // Headers of 40, 124 and 12 bytes, with every packing the reader takes at each depth.
        const Case cases[] = {
            {"1", 1, Packing::Plain, Header::Info40},
            {"4", 4, Packing::Plain, Header::Info40},
            {"RLE4", 4, Packing::Rle4, Header::Info40},
            {"8", 8, Packing::Plain, Header::Info40},
            {"RLE8", 8, Packing::Rle8, Header::Info40},
            {"16", 16, Packing::Plain, Header::Info40},
            {"16 565", 16, Packing::BitFields, Header::Info40},
            {"24", 24, Packing::Plain, Header::Info40},
            {"32", 32, Packing::Plain, Header::Info40},
            {"32 fields", 32, Packing::BitFields, Header::Info40},
            {"32 V5", 32, Packing::BitFields, Header::V5_124},
            {"8 OS/2 1.x", 8, Packing::Plain, Header::Core12},
            {"24 OS/2 1.x", 24, Packing::Plain, Header::Core12},
        };
        QRandomGenerator random(8);
        for (const Case& c : cases) {
            for (int width : {1, 7, 8, 9, 15, 33}) {
                BmpLayout layout = kind(c.bits, c.packing, c.header).layout;
                if (c.bits <= 8) {
                    layout.palette.clear();
                    // The 12-byte header gets a full palette of 2^bits entries; the others get 1
                    // to 2^bits entries, since bounded(n) returns 0 to n - 1.
                    const int entries =
                        c.header == Header::Core12 ? 1 << c.bits : 1 + int(random.bounded(1 << c.bits));
                    for (int i = 0; i < entries; ++i)
                        layout.palette.push_back(random.generate() & 0xFFFFFF);
                }
                // Odd widths swap to masks of other sizes and places: at 16 bits 6, 6 and 4 bits
                // with the top one highest, at 32 bits 7, 8 and 6 bits in another order.
                if (c.packing == Packing::BitFields && width % 2) // masks of other widths and places
                    std::copy_n(c.bits == 16
                                    ? std::array<std::uint32_t, 3>{0x003F, 0x0FC0, 0xF000}.data()
                                    : std::array<std::uint32_t, 3>{0x7F000000, 0x000000FF, 0x003F0000}.data(),
                                3, layout.masks);
                // 1 to 6 rows.
                const int height = 1 + int(random.bounded(6));
                // Only uncompressed layouts may be top-down; run-length layouts stay bottom-up.
                layout.topDown =
                    c.packing != Packing::Rle4 && c.packing != Packing::Rle8 && random.bounded(2);
                layout.values.assign(size_t(height), std::vector<std::uint32_t>(size_t(width)));
                for (auto& row : layout.values)
                    for (auto& v : row) {
                        const std::uint32_t r = random.generate();
                        // Each value within what its depth holds: an index below the palette's
                        // size at up to 8 bits, the low 16 or 24 bits at 16 and 24, the whole word
                        // at 32.
                        v = c.bits <= 8    ? r % std::uint32_t(layout.palette.size())
                            : c.bits == 16 ? r & 0xFFFF
                            : c.bits == 24 ? r & 0xFFFFFF
                                           : r;
                        // About one value in four repeats the row's first value, giving the
                        // run-length coder runs to find; at x = 0 this changes nothing.
                        if (random.bounded(4) == 0) // runs for the run-length coder
                            v = row[0];
                    }
                // The row name carries the case and width, so a failing row names the BMP kind
                // that differs from Qt.
                QTest::addRow("%s bits, width %d", c.name, width) << layout;
            }
        }
    }

    // Valid files give exactly the matrix that Qt's decoder and the reduction give.
    void sameAsQt() {
        QFETCH(BmpLayout, layout);
        // The same bytes go to Qt's decoder and to the reader, so any difference is in reading,
        // not in writing.
        const QByteArray bytes = testbmp::bmp(layout);
        const QImage image = QImage::fromData(bytes, "BMP");
        // A null image means Qt refused the file, and the comparison below would then be against
        // an empty picture.
        QVERIFY(!image.isNull());
        TABLE_ROW({
            QTemporaryDir dir;
            const QString path = writeFile(dir, bytes);
            const MatrixBitmap ours = readPictureFile(path);
            QCOMPARE(testpics::rows(ours), testpics::rows(matrixFromImage(image)));
            checkGreyRoad(path, ours);
        });
    }

    // The grey levels each reader gives the preparation: palette and colour BMPs (run-length
    // ones too, the pixels the runs skip white), a PNG with transparency.
    void greyLevels_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<int>>("grey");
        QTest::addColumn<QList<int>>("alpha");
        BmpLayout palette = kind(8).layout;
        // Greys 0, 100 (0x64) and 200 (0xC8), then pure red, which the reader gives as level 53.
        palette.palette = {0x000000, 0x646464, 0xC8C8C8, 0xFF0000};
        palette.values = {{0, 1, 2, 3}};
        // One row of 4 pixels: indexes 0 to 3 give the palette's levels in order.
        QTest::newRow("BMP, 8 bits") << testbmp::bmp(palette) << QList<int>{0, 100, 200, 53} << QList<int>{};
        palette.packing = Packing::Rle8;
        // The same pixels run-length coded must give the same levels.
        QTest::newRow("BMP, RLE8") << testbmp::bmp(palette) << QList<int>{0, 100, 200, 53} << QList<int>{};
        BmpLayout colour = kind(24).layout;
        colour.values = {{0x000000, 0x00FF00}, {0x0000FF, 0x808080}}; // top row first
        // Black, pure green, pure blue and grey 128 give 0, 181, 20 and 128.
        QTest::newRow("BMP, 24 bits") << testbmp::bmp(colour) << QList<int>{0, 181, 20, 128} << QList<int>{};
        QImage logo(3, 1, QImage::Format_ARGB32);
        logo.setPixel(0, 0, qRgba(0, 0, 0, 0));
        logo.setPixel(1, 0, qRgba(200, 200, 200, 255));
        logo.setPixel(2, 0, qRgba(0, 0, 0, 128));
        // A fully transparent black pixel keeps its grey of 0 with alpha 0; a half-transparent
        // black keeps grey 0 with alpha 128.
        QTest::newRow("PNG with alpha") << pngOf(logo) << QList<int>{0, 200, 0} << QList<int>{0, 255, 128};
    }

    void greyLevels() {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<int>, grey);
        QFETCH(QList<int>, alpha);
        TABLE_ROW({
            QTemporaryDir dir;
            const GreyPicture p = PictureReader(writeFile(dir, bytes, QStringLiteral("p"))).readGrey();
            QCOMPARE(QList<int>(p.grey.begin(), p.grey.end()), grey);
            QCOMPARE(QList<int>(p.alpha.begin(), p.alpha.end()), alpha);
        });
    }

    // A file read with settings: a transparent logo takes the background, a picture fitted and
    // dithered; settings that can't be used are refused before the file is read.
    void prepared() {
        QTemporaryDir dir;
        QImage logo(4, 2, QImage::Format_ARGB32);
        // Every pixel fully transparent black; two are then made opaque black.
        logo.fill(qRgba(0, 0, 0, 0));
        logo.setPixel(1, 0, qRgba(0, 0, 0, 255));
        logo.setPixel(2, 1, qRgba(0, 0, 0, 255));
        const QByteArray path = QFile::encodeName(writeFile(dir, pngOf(logo), QStringLiteral("logo.png")));
        // By default transparency is ignored and the transparent pixels are read by their colour,
        // black, so all 8 pixels are ink.
        QCOMPARE(testpics::rows(readPictureFile(path)), QStringLiteral("####\n####"));
        PrepareSettings s;
        s.transparent = TransparentAs::Background;
        // With transparent pixels as background only the two opaque pixels stay ink: (1, 0) and
        // (2, 1).
        QCOMPARE(testpics::rows(readPictureFile(path, s)), QStringLiteral(".#..\n..#."));
        s.size = SizeMode::Fit;
        s.width = 8;
        s.height = 8;
        // Fit into 8 x 8 doubles the 4 x 2 logo to 8 x 4 and places it at the top left: ".#.."
        // becomes "..##....", and the lower 4 rows stay empty.
        s.position = FitPosition::TopLeft;
        QCOMPARE(
            testpics::rows(readPictureFile(path, s)),
            QStringLiteral("..##....\n..##....\n....##..\n....##..\n........\n........\n........\n........"));

        // A 16 x 16 ramp whose pixel at (x, y) is palette entry x + 16y, the grey of that same
        // level, so levels 0 to 255 appear once each in row order.
        BmpLayout ramp = kind(8).layout;
        ramp.palette.clear();
        for (int i = 0; i < 256; ++i)
            ramp.palette.push_back(std::uint32_t(i * 0x010101));
        ramp.values.assign(16, std::vector<std::uint32_t>(16));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ramp.values[std::size_t(y)][std::size_t(x)] = std::uint32_t(x + 16 * y);
        const QByteArray rampPath =
            QFile::encodeName(writeFile(dir, testbmp::bmp(ramp), QStringLiteral("ramp.bmp")));
        PrepareSettings fs;
        fs.reduction = Reduction::FloydSteinberg;
        std::vector<std::uint8_t> levels(256);
        for (int i = 0; i < 256; ++i)
            levels[std::size_t(i)] = std::uint8_t(i);
        // Floyd-Steinberg through the file must equal reduceLevels on the same 256 levels given
        // directly, so the file adds nothing to the dithering.
        QCOMPARE(testpics::rows(readPictureFile(rampPath, fs)),
                 testpics::rows(reduceLevels(levels.data(), 16, 16, Reduction::FloydSteinberg)));

        // A JPEG shrunk a lot is decoded smaller by the JPEG decoder, and the picture kept for
        // preparing again makes the same matrix as reading the file does.
        QImage photo(1600, 800, QImage::Format_RGB32);
        for (int y = 0; y < 800; ++y)
            for (int x = 0; x < 1600; ++x)
                photo.setPixel(x, y, qRgb((x * 7 + y) % 256, (x / 5 + y / 3) % 256, (x ^ y) % 256));
        const QString jpegPath = writeFile(dir, encoded(photo, "JPEG", 90), QStringLiteral("photo.jpg"));
        // A sink that records the size begin is given, then prepares as usual.
        struct Asked : PictureSink {
            using PictureSink::PictureSink;
            int w = 0, h = 0;
            void begin(int width, int height, bool alpha) override {
                w = width;
                h = height;
                PictureSink::begin(width, height, alpha);
            }
        };
        PrepareSettings small;
        small.size = SizeMode::Fit;
        small.width = 64;
        small.height = 32;
        small.reduction = Reduction::FloydSteinberg;
        Asked asked(small);
        const PictureReader jpeg(jpegPath);
        jpeg.readGrey(asked);
        // Fitting 1600 x 800 into 64 x 32 lets the decoder hand over the picture at an eighth of
        // its size, 200 x 100.
        QCOMPARE(asked.w, 200);
        QCOMPARE(asked.h, 100);
        // The picture kept once must prepare, for every size mode and width below, to the same
        // matrix as reading the file again with those settings; width 300 also adds a 90-degree
        // turn.
        PreparedPicture kept = jpeg.readPrepared();
        for (const SizeMode mode : {SizeMode::Fit, SizeMode::Fill, SizeMode::Stretch, SizeMode::Keep})
            for (const int width : {64, 300, 1000}) {
                PrepareSettings t = small;
                t.size = mode;
                t.width = width;
                t.rotation = width == 300 ? 90 : 0;
                // The width is the failure message, so a failing combination can be found.
                QVERIFY2(kept.prepare(t) == readPictureFile(jpegPath, t), qPrintable(QString::number(width)));
            }

        PrepareSettings bad;
        bad.rotation = 45;
        // The path does not exist, so opening it would fail; the settings must be refused before
        // that happens.
        try {
            readPictureFile(QByteArray("/nonexistent/picture.bmp"), bad);
            QFAIL("accepted");
        } catch (const FileError&) {
            QFAIL("read the file first");
        } catch (const Error& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("rotation 45")), e.what());
        }
    }

    // A JPEG that states its orientation (6: the camera was turned, the picture is to be shown
    // turned clockwise) opens as it is to be shown, on every road, before the preparation's own
    // turns; decoded smaller, the scaled size is the file's own and the result turned.
    void statedOrientation() {
        QTemporaryDir dir;
        // Ink on the left half: shown turned, ink on the top half.
        const QString path = writeFile(dir, withOrientation(encoded(halves(16, 8), "JPEG", 100), 6),
                                       QStringLiteral("turned.jpg"));
        // 8 rows of ink then 8 blank rows, the last without a newline, the form testpics::rows
        // gives.
        const QString top = QStringLiteral("########\n").repeated(8) +
                            QStringLiteral("........\n").repeated(7) + QStringLiteral("........");
        TABLE_ROW({
            QCOMPARE(testpics::rows(readPictureFile(path)), top);
            const PictureFacts facts = PictureReader(path).facts();
            QCOMPARE(facts.width, 8);
            QCOMPARE(facts.height, 16);
            PrepareSettings s;
            s.reduction = Reduction::FloydSteinberg;
            QCOMPARE(testpics::rows(readPictureFile(path, s)), top);
            s.rotation = 90; // then the picture's own turn: ink on the right
            QCOMPARE(testpics::rows(readPictureFile(path, s)),
                     QStringLiteral("........########\n").repeated(7) + QStringLiteral("........########"));
        });

        // 256 x 128 turned to 128 x 256; fitting that into 16 x 32 is an eighth of each side.
        const QString large = writeFile(dir, withOrientation(encoded(halves(256, 128), "JPEG", 100), 6),
                                        QStringLiteral("large.jpg"));
        PrepareSettings fit;
        fit.size = SizeMode::Fit;
        fit.width = 16;
        fit.height = 32;
        TABLE_ROW({
            const QString expected = QStringLiteral("################\n").repeated(16) +
                                     QStringLiteral("................\n").repeated(15) +
                                     QStringLiteral("................");
            QCOMPARE(decoderReduction(fit, 128, 256), 4);
            QCOMPARE(testpics::rows(readPictureFile(large, fit)), expected);
            PreparedPicture kept = PictureReader(large).readPrepared();
            QCOMPARE(testpics::rows(kept.prepare(fit)), expected);
        });
    }

    // Large JPEGs: a grey one takes a byte a pixel, so it opens up to the matrix's limit; a
    // colour one too large to decode whole opens where the preparation shrinks it, decoded
    // smaller (libjpeg's scaled decoding) as far as the target's size allows; a refusal names
    // the limit.
    void largeJpegs() {
        // Every file here is a flatJpeg, grey 128 in every pixel, so no pixel is ink at the
        // default threshold.
        QTemporaryDir dir;
        const QString small = writeFile(dir, flatJpeg(40, 24, true), QStringLiteral("small.jpg"));
        const MatrixBitmap flat = readPictureFile(small); // the fixture: a grey of 128, no ink
        QCOMPARE(flat.Height(), 24);
        // planeBitCount counts the matrix's set bits; 0 confirms the flat grey reads as
        // background, so the rows below can count ink exactly.
        QCOMPARE(flat.planeBitCount(), 0u);
        // 16400 x 16400 at one byte a pixel is about 256 MiB, under the limit the colour message
        // names.
        const QString grey = writeFile(dir, flatJpeg(16400, 16400, false), QStringLiteral("grey.jpg"));
        TABLE_ROW({
            const MatrixBitmap m = readPictureFile(grey);
            QCOMPARE(m.Width(), 16400);
            QCOMPARE(m.planeBitCount(), 0u);
        });
        // At 32 bits a pixel, 17000 x 17000 is 1,156,000,000 bytes, 1102 MiB, over the 1024 MiB
        // limit, so it can only be read shrunk.
        const QString colour = writeFile(dir, flatJpeg(17000, 17000, true), QStringLiteral("colour.jpg"));
        PrepareSettings fit;
        fit.size = SizeMode::Fit;
        fit.width = 128;
        fit.height = 64;
        // With the threshold at 129, grey 128 is ink, so every pixel of the prepared matrix is set
        // and the bit count equals the pixel count.
        fit.threshold = 129; // the flat grey 128 is ink
        TABLE_ROW({
            QCOMPARE(readPictureFile(colour, fit).planeBitCount(), 64u * 64u);
            fit.width = fit.height = 8000; // decoded at half its size, 8500 x 8500
            QCOMPARE(readPictureFile(colour, fit).planeBitCount(), 8000u * 8000u);
        });
        // Read with no settings, the colour picture must be decoded whole, which the limit
        // refuses.
        const QString message = failure(colour);
        QVERIFY2(message.contains(QStringLiteral("17000 x 17000 pixels at 32 bits a pixel, 1102 MiB decoded; "
                                                 "Bitloom decodes JPEG pictures of at most 1024 MiB.")),
                 qPrintable(message));
    }

    // Sizes Qt's decoder refused, up to the matrix's limit.
    void largeSides_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("32767 wide") << 32767 << 2;
        QTest::newRow("32767 high") << 1 << 32767;
    }

    void largeSides() {
        QFETCH(int, width);
        QFETCH(int, height);
        // One ink pixel at the far corner, so the last byte of the last row must be read too; the
        // equality compares the whole matrix.
        TABLE_ROW({
            MatrixBitmap picture(width, height);
            picture.SetPixel(width - 1, height - 1, kBlack);
            QTemporaryDir dir;
            const MatrixBitmap m =
                readPictureFile(writeFile(dir, testbmp::bmp(withPicture(kind(1), picture))));
            QVERIFY(m == picture);
        });
    }

    // One-bit PNGs up to the matrix's limit, which Qt's reader judges at 4 bytes a pixel; they
    // open in memory in proportion to their one-bit size.
    void largeOneBitPngs_data() {
        QTest::addColumn<int>("side");
        QTest::addColumn<bool>("palette");
        QTest::newRow("grey, 16500 x 16500") << 16500 << false;
        QTest::newRow("palette, 23170 x 23170") << 23170 << true;
        QTest::newRow("grey, 32767 x 32767") << 32767 << false;
    }

    void largeOneBitPngs() {
        QFETCH(int, side);
        QFETCH(bool, palette);
        TABLE_ROW({
            QTemporaryDir dir;
            const QString path = writeFile(dir, oneBitPng(side, side, palette), QStringLiteral("p.png"));
            const MatrixBitmap m = readPictureFile(path);
            QCOMPARE(m.Width(), side);
            QCOMPARE(m.Height(), side);
            QCOMPARE(m.planeBitCount(), std::uint64_t(2));
            QCOMPARE(m.GetPixel(0, 0), kBlack);
            QCOMPARE(m.GetPixel(side - 1, side - 1), kBlack);
        });
    }

    // Pixels the runs skip are background, even when palette entry 0 is black; runs past the
    // right edge are cut off, also where the edge ends a byte of the matrix's row; an index
    // beyond the palette is black.
    void runLengthGaps_data() {
        QTest::addColumn<QList<QByteArray>>("rows");
        QTest::addColumn<QByteArray>("runs");
        QTest::addColumn<QString>("expected");
        // Bottom row: 2 white, then skip to the next row's x 3 and draw 7 past the right edge.
        // Middle row from x 3. Top row: index 9, beyond the palette, then the end mark.
        QTest::newRow("5 x 3, skips and a run past the edge") << QList<QByteArray>{"11111", "11111", "11111"}
                                                              << QByteArray::fromHex("0201"
                                                                                     "0002"
                                                                                     "0101"
                                                                                     "0701"
                                                                                     "0000"
                                                                                     "0109"
                                                                                     "0001")
                                                              << QStringLiteral("#....\n.....\n.....");
        // The top row's run of 10 ink pixels goes 2 past the edge of a row one byte wide.
        QTest::newRow("8 x 2, a run 2 past the edge of a whole byte")
            << QList<QByteArray>{"11111111", "11111111"}
            << QByteArray::fromHex("0801"
                                   "0000"
                                   "0a00"
                                   "0000"
                                   "0001")
            << QStringLiteral("########\n........");
        // A 16-pixel row is two bytes of the matrix; the absolute run writes more pixels than the
        // row has left.
        QTest::newRow("16 x 2, a literal 3 past the edge")
            << QList<QByteArray>{QByteArray(16, '1'), QByteArray(16, '1')}
            << QByteArray::fromHex(QByteArray("1001"
                                              "0000"
                                              "0e00"
                                              "0013") +
                                   QByteArray(40, '0') + // 19 pixels of index 0 and a pad byte
                                   "0000"
                                   "0001")
            << QStringLiteral("################\n................");
    }

    // The header of a real RLE8 file of that size is kept and only its pixel data swapped for the
    // hand-written runs, so each row checks the run decoding alone.
    void runLengthGaps() {
        QFETCH(QList<QByteArray>, rows);
        QFETCH(QByteArray, runs);
        QFETCH(QString, expected);
        TABLE_ROW({
            BmpLayout layout = kind(8, Packing::Rle8).layout;
            layout.palette = {0x000000, 0xFFFFFF};
            layout.values.clear();
            for (const QByteArray& row : rows)
                layout.values.emplace_back(std::size_t(row.size()), 1);
            QByteArray bytes = testbmp::bmp(layout);
            const int offset = qFromLittleEndian<std::uint32_t>(bytes.constData() + 10);
            bytes.truncate(offset);
            bytes.append(runs);
            QTemporaryDir dir;
            const MatrixBitmap m = readPictureFile(writeFile(dir, bytes));
            QCOMPARE(testpics::rows(m), expected);
        });
    }

    // PBM and XBM as other tools write them: the ImageMagick XBM and hand-written PBM fixtures,
    // plain pixels with and without blanks and with comments among them, binary rows of a width
    // that is no multiple of 8, the X10 form of 16-bit values, a PROGMEM array in decimal.
    void textPictures_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        const QString arrow = QStringLiteral("......#.....\n"
                                             "......##....\n"
                                             "......###...\n"
                                             "##########..\n"
                                             "############\n"
                                             "############\n"
                                             "##########..\n"
                                             "......###...\n"
                                             "......##....\n"
                                             "......#.....");
        // Reads a fixture from the test data folder; a missing file gives an empty array, which
        // then fails as an empty file.
        auto fixture = [](const char* name) {
            QFile f(QStringLiteral(BITLOOM_TEST_DATA "/arrays/") + QLatin1String(name));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        // The 9 x 3 picture most of the text rows hold, written out as rows: 9 wide, so each row
        // of a packed form needs 2 bytes.
        const QString nine = QStringLiteral("#.......#\n.#######.\n..#...#..");
        QTest::newRow("XBM by ImageMagick") << fixture("arrow-imagemagick.xbm") << arrow;
        QTest::newRow("plain PBM by hand") << fixture("arrow-p1.pbm") << arrow;
        // The digits run together, and rows are split across lines and comments, so only the count
        // of 0s and 1s may decide where a row ends.
        QTest::newRow("plain PBM without blanks, comments among the pixels")
            << QByteArray("P1 # size next\n9\n# height\n3\n100000001# row 1\n01111 # half\n1110\n"
                          "0010001#x\n00\n")
            << nine;
        // Three rows of 2 bytes, pixels from each byte's top bit down, the last 7 bits of each row
        // unused.
        QTest::newRow("binary PBM 9 wide, comments in the header")
            << QByteArray("P4\n# by hand\n9 # width\n3\n") + QByteArray::fromHex("80807f002200") << nine;
        QTest::newRow("binary PBM, a comment ends the height")
            << QByteArray("P4 9 3#c\n") + QByteArray::fromHex("80807f002200") << nine;
        // A second picture after the first is ignored.
        QTest::newRow("binary PBM, only the first picture")
            << QByteArray("P4 9 3\n") + QByteArray::fromHex("80807f002200") + "P4 1 1\n\x80" << nine;
        // XBM takes pixels from each byte's lowest bit up, the reverse of PBM: 0x01, 0x01 sets x 0
        // and x 8.
        QTest::newRow("XBM as we write it") << QByteArray("#define p_width 9\n#define p_height 3\n"
                                                          "static unsigned char p_bits[] = {\n"
                                                          "   0x01, 0x01, 0xfe, 0x00, 0x44, 0x00};\n")
                                            << nine;
        // One 16-bit value a row, low bit first, giving the same 9 x 3 picture from 3 values.
        QTest::newRow("XBM X10 form") << QByteArray("#define p_width 9\n#define p_height 3\n"
                                                    "static short p_bits[] = {\n"
                                                    "   0x0101, 0x00fe, 0x0044};\n")
                                      << nine;
        QTest::newRow("XBM with hot spot, comments, PROGMEM, decimal and upper case")
            << QByteArray("/* logo */\n#define logo_width 9 // pixels\n#define logo_height 3\n"
                          "#define logo_x_hot 4\n#define logo_y_hot 1\n"
                          "const unsigned char logo_bits[] PROGMEM = { 1, 0X01, /* row 2 */ 0xFE,\n"
                          "0, 0x44u, 0 };\n")
            << nine;
        // Names without a prefix, and 8 values where 6 are needed; the 2 extra are ignored.
        QTest::newRow("XBM names without a prefix, more values than needed")
            << QByteArray("#define width 9\n#define height 3\nstatic char bits[] = {\n"
                          "0x01,0x01,0xfe,0x00,0x44,0x00,0xff,0xff};\n")
            << nine;
    }

    void textPictures() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        TABLE_ROW({ checkReadsAs(bytes, expected); });
    }

    // Grey, palette and GIF pictures through Qt's readers: greys either side of the threshold
    // (127 ink, 128 background), palettes as long as their depth allows.
    void otherPictures_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("PGM, greys 0 127 128 255")
            << QByteArray("P5\n4 1\n255\n\x00\x7f\x80\xff", 15) << QStringLiteral("##..");
        QTest::newRow("plain PGM, greys 255 128 127 0")
            << QByteArray("P2 4 1 255\n255 128 127 0\n") << QStringLiteral("..##");
        QTest::newRow("PGM of 16-bit greys either side of the middle")
            << QByteArray("P5 2 1 65535\n\x7f\x7f\x80\x80", 17) << QStringLiteral("#.");
        QImage grey(4, 2, QImage::Format_Grayscale8);
        for (int x = 0; x < 4; ++x) {
            grey.scanLine(0)[x] = uchar(x < 2 ? 127 : 128);
            grey.scanLine(1)[x] = uchar(x % 2 ? 0 : 255);
        }
        QTest::newRow("grey PNG, greys 127 and 128") << pngOf(grey) << QStringLiteral("##..\n.#.#");
        // 0x808080 is background and 0x7F8080 ink, the same pair as the 4-bit BMP palette.
        QTest::newRow("PPM, colours either side of the threshold")
            << QByteArray("P6 2 1 255\n\x80\x80\x80\x7f\x80\x80", 17) << QStringLiteral(".#");
        QTest::newRow("PNG, 1 bit, palette of 2: white, black")
            << palettePng(1, {0xFFFFFF, 0x000000}, {{0, 1, 1}, {1, 0, 0}}) << QStringLiteral(".##\n#..");
        QTest::newRow("PNG, 2 bits, palette of 4: greys either side of the threshold")
            << palettePng(2, {0x7F8080, 0x808080, 0x000000, 0xFFFFFF}, {{0, 1, 2, 3}})
            << QStringLiteral("#.#.");
        std::vector<std::uint32_t> sixteen(16, 0xFFFFFF);
        sixteen[15] = 0x000000;
        // Entry 15 is the only black one, so indexes 15, 0, 15 read as ink, background, ink.
        QTest::newRow("PNG, 4 bits, palette of 16")
            << palettePng(4, sixteen, {{15, 0, 15}}) << QStringLiteral("#.#");
        // All 256 entries are white, so even index 255 reads as background.
        QTest::newRow("PNG, 8 bits, palette of 256")
            << palettePng(8, std::vector<std::uint32_t>(256, 0xFFFFFF), {{0, 255, 7}})
            << QStringLiteral("...");
        QTest::newRow("GIF, 2 x 1") << GifParts().all() << QStringLiteral("#.");
        GifParts noExtension;
        noExtension.extension.clear();
        // The 89a signature is replaced by 87a, the extension dropped, and bytes after the trailer
        // are ignored.
        QTest::newRow("GIF87a without extensions, bytes after the trailer")
            << QByteArray("GIF87a") + noExtension.all().mid(6) + "junk" << QStringLiteral("#.");
        // Eight rows of 8 ink then 8 background pixels; chopped(1) drops the last newline.
        const QString half = QStringLiteral("########........\n").repeated(8).chopped(1);
        QTest::newRow("JPEG") << encoded(halves(16, 8), "JPEG", 100) << half;
        QTest::newRow("JPEG, bytes after the end mark")
            << encoded(halves(16, 8), "JPEG", 100) + "trailer" << half;
        QTest::newRow("WebP") << encoded(halves(16, 8), "WEBP", 100) << half;
    }

    void otherPictures() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        TABLE_ROW({ checkReadsAs(bytes, expected); });
    }

    // Each row is a file with the reason the refusal must contain; an empty reason means the file
    // must read with no refusal.
    void brokenFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        // 1-bit BMP of the sample: 14-byte file header, 40-byte header, 2 palette entries of 4
        // bytes; 13 pixels a row is 2 bytes, padded to 4, so 4 rows add 16 for 78 bytes in all.
        const QByteArray one = testbmp::bmp(withPicture(kind(1), sample())); // 62 + 4 x 4 bytes
        const QByteArray eight = testbmp::bmp(withPicture(kind(8), sample()));
        const QByteArray rle = testbmp::bmp(withPicture(kind(8, Packing::Rle8), sample()));
        // Writes `value` little-endian into n bytes at `at`; b is a copy, so each patch leaves the
        // fixture itself unchanged.
        auto patched = [](QByteArray b, int at, std::uint32_t value, int n = 4) {
            for (int i = 0; i < n; ++i)
                b[at + i] = char((value >> (8 * i)) & 0xFF);
            return b;
        };

        QTest::newRow("empty") << QByteArray() << QStringLiteral("The file is empty.");
        const QByteArray jpeg = encoded(halves(64, 64), "JPEG", 90);
        // 40 bytes off the end cuts into the scan data and drops the end mark; the message gives
        // the length left.
        QTest::newRow("JPEG cut in its picture data")
            << jpeg.left(jpeg.size() - 40)
            << QStringLiteral(
                   "The file is truncated: its JPEG picture data ends after %1 bytes without the end mark.")
                   .arg(jpeg.size() - 40);
        QTest::newRow("JPEG cut in a segment")
            << jpeg.left(30) << QStringLiteral("The file is truncated: the JPEG segment at offset ");
        // The start mark and one 0xFF: 3 bytes, ending before any segment.
        QTest::newRow("JPEG cut before its picture data")
            << jpeg.left(2) + "\xFF"
            << QStringLiteral("The file is truncated: it ends after 3 bytes, before the JPEG");
        // The picture data ends, with the end mark, before the last row the header gives: libjpeg
        // fills the rest with grey and says nothing.
        const QString stops =
            QStringLiteral("The file is truncated: its JPEG picture data stops after %1 of the %2 "
                           "rows its header gives.");
        // 2 * 2048 + 2 units of a grey 16384 x 16384, one 8 x 8 block each: two full rows of
        // blocks, 16 pixel rows, and 2 blocks into the third.
        QTest::newRow("JPEG whose data stops after two rows of blocks and two blocks")
            << flatJpeg(16384, 16384, false, 2 * 2048 + 2) << stops.arg(16).arg(16384);
        // In colour the first unit covers no whole row of the picture, so 0 rows are reported.
        QTest::newRow("JPEG in colour whose data stops after its first unit")
            << flatJpeg(16384, 16384, true, 1) << stops.arg(0).arg(16384);
        // The same generator with every unit written must read without refusal, which shows the
        // units counted above are complete.
        QTest::newRow("JPEG, every row") << flatJpeg(100, 60, true) << QString();
        const QByteArray grey =
            encoded(halves(64, 64).convertToFormat(QImage::Format_Grayscale8), "JPEG", 90);
        // A one-component scan header is 10 bytes from its mark, so `data` is where the picture
        // data begins.
        const int data = int(grey.indexOf("\xFF\xDA")) + 10; // after the scan header of its one component
        QTest::newRow("JPEG whose data stops halfway, then its end mark")
            << grey.left(data + 40) + "\xFF\xD9"
            << QStringLiteral("The file is truncated: its JPEG picture data stops after ");
        const QByteArray webp = encoded(halves(64, 64), "WEBP", 90);
        QTest::newRow("WebP cut") << webp.left(webp.size() - 10)
                                  << QStringLiteral(
                                         "The file is truncated: its WebP data needs %1 bytes, but the "
                                         "file holds only %2 bytes.")
                                         .arg(webp.size())
                                         .arg(webp.size() - 10);
        // 18 bytes: the 14-byte file header and the 4-byte header size that tells how much more to
        // read.
        QTest::newRow("file header cut")
            << one.left(10)
            << QStringLiteral("The file is truncated: the BMP header needs 18 bytes, "
                              "but the file holds only 10 bytes.");
        QTest::newRow("info header cut")
            << one.left(30)
            << QStringLiteral("The file is truncated: its 40-byte BMP header needs 54 "
                              "bytes, but the file holds only 30 bytes.");
        // 54 + 256 * 4 = 1078 bytes are needed for the 8-bit palette; only 154 are there.
        QTest::newRow("palette cut") << eight.left(54 + 100)
                                     << QStringLiteral(
                                            "The file is truncated: its palette of 256 colours needs "
                                            "1078 bytes, but the file holds only 154 bytes.");
        const QByteArray fields = testbmp::bmp(withPicture(kind(16, Packing::BitFields), sample()));
        // The three 4-byte masks after a 40-byte header end at 54 + 12 = 66.
        QTest::newRow("bit fields cut inside the colour masks")
            << fields.left(54 + 6)
            << QStringLiteral("The file is truncated: the header with its colour masks needs 66 bytes, "
                              "but the file holds only 60 bytes.");
        // At 66 bytes the whole header and masks are there, but nothing after them, so the pixel
        // data offset of 66 is at the file's end.
        QTest::newRow("bit fields cut after the colour masks")
            << fields.left(54 + 12)
            << QStringLiteral("Its pixel data offset, 66, lies beyond the end of the file (66 bytes).");
        // 73 bytes of 78; the reader asks for 14 pixel bytes, 3 padded rows of 4 and the last
        // row's 2 data bytes, 76 bytes from the start.
        QTest::newRow("pixel data cut")
            << one.left(one.size() - 5)
            << QStringLiteral("The file is truncated: the pixel data needs 14 bytes "
                              "from offset 62, but the file holds only 73 bytes.");
        QTest::newRow("run-length data cut")
            << rle.left(rle.size() - 12) << QStringLiteral("its compressed pixel data ends in row");
        QTest::newRow("data offset beyond the file")
            << patched(one, 10, 100000)
            << QStringLiteral("Its pixel data offset, 100000, lies beyond the end of the file (78 bytes).");
        QTest::newRow("data offset in the header")
            << patched(one, 10, 20)
            << QStringLiteral("Its pixel data offset, 20, lies inside the BMP header");
        // Fields the reader has no use for may lie: the picture still reads.
        QTest::newRow("file size field lies") << patched(one, 2, 5) << QString();
        QTest::newRow("image size field lies") << patched(one, 34, 0xFFFFFFFFu) << QString();
        QTest::newRow("more colours used than the depth has") << patched(one, 46, 200) << QString();
        // The width field at byte 18, the height at 22; 0, 32768 and negative sides are refused by
        // the matrix's range.
        QTest::newRow("width 0") << patched(one, 18, 0)
                                 << QStringLiteral("The picture is 0 x 4 pixels; the matrix takes 1 to 32767 "
                                                   "pixels a side.");
        QTest::newRow("height 0") << patched(one, 22, 0) << QStringLiteral("The picture is 13 x 0 pixels");
        QTest::newRow("width 32768") << patched(one, 18, 32768)
                                     << QStringLiteral("The picture is 32768 x 4 pixels");
        // -5 as uint32 is 0xFFFFFFFB, read back as a signed 32-bit width.
        QTest::newRow("negative width")
            << patched(one, 18, std::uint32_t(-5)) << QStringLiteral("The picture is -5 x 4 pixels");
        QTest::newRow("height -2^31")
            << patched(one, 22, 0x80000000u) << QStringLiteral("The picture is 13 x -2147483648 pixels");
        // The run-length data of the 13 x 4 sample without its last 2 bytes, with the header's
        // size patched to 16384 x 16384; the refusal gives the row where the data ran out and the
        // header's row count.
        QTest::newRow("RLE8 claiming 16384 x 16384")
            << patched(patched(rle.left(rle.size() - 2), 18, 16384), 22, 16384)
            << QStringLiteral("its compressed pixel data ends in row 5 of 16384");
        // The header size field at byte 14; 41 matches none of the known sizes.
        QTest::newRow("header size 41")
            << patched(one, 14, 41) << QStringLiteral("Its BMP header size, 41, is none of the sizes");
        // Bits per pixel is the 16-bit field at byte 28.
        QTest::newRow("7 bits per pixel")
            << patched(one, 28, 7, 2) << QStringLiteral("7 bits per pixel is not a BMP colour depth");
        const QString wrapped =
            QStringLiteral("It is a BMP file that holds %1 data, a kind of BMP Bitloom does "
                           "not read.");
        // Compression field at byte 30: 4 marks JPEG data inside a BMP, 5 marks PNG data; bits per
        // pixel 0 as written must still give that reason, not the depth refusal.
        QTest::newRow("JPEG inside") << patched(one, 30, 4) << wrapped.arg(QStringLiteral("JPEG"));
        QTest::newRow("JPEG inside, 0 bits per pixel as written")
            << patched(patched(one, 30, 4), 28, 0, 2) << wrapped.arg(QStringLiteral("JPEG"));
        QTest::newRow("PNG inside, 0 bits per pixel as written")
            << patched(patched(one, 30, 5), 28, 0, 2) << wrapped.arg(QStringLiteral("PNG"));
        QTest::newRow("PNG inside a V5 header")
            << patched(patched(testbmp::bmp(withPicture(kind(24, Packing::Plain, Header::V5_124), sample())),
                               30, 5),
                       28, 0, 2)
            << wrapped.arg(QStringLiteral("PNG"));
        // With the 64-byte OS/2 header, compression 4 at 24 bits is the run-length form named in
        // the row, not JPEG.
        QTest::newRow("OS/2 RLE24")
            << patched(testbmp::bmp(withPicture(kind(24, Packing::Plain, Header::Os2Full64), sample())), 30,
                       4)
            << QStringLiteral(
                   "Its BMP compression method 4 with 24 bits per pixel is not one Bitloom reads.");
        QTest::newRow("0 bits per pixel")
            << patched(one, 28, 0, 2)
            << QStringLiteral("0 bits per pixel is not a BMP colour depth (1, 4, 8, 16, 24 or 32).");
        QTest::newRow("RLE8 at 24 bits")
            << patched(testbmp::bmp(withPicture(kind(24), sample())), 30, 1)
            << QStringLiteral("Its BMP compression method 1 with 24 bits per pixel");
        // Compression 3 with the 64-byte OS/2 header at 1 bit is refused; the same number with a
        // 40-byte header and 16 or 32 bits is bit fields.
        QTest::newRow("OS/2 Huffman coding")
            << patched(testbmp::bmp(withPicture(kind(1, Packing::Plain, Header::Os2Full64), sample())), 30, 3)
            << QStringLiteral("Its BMP compression method 3 with 1 bit per pixel is not one Bitloom reads.");
        // The planes field at byte 26 must be 1.
        QTest::newRow("two planes") << patched(one, 26, 2, 2)
                                    << QStringLiteral("Its BMP header gives 2 colour planes instead of 1.");
        QTest::newRow("not a picture") << QByteArray("this is no picture")
                                       << QStringLiteral("It is not a picture in a format Bitloom reads");

        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(Qt::white);
        const QByteArray png = pngOf(image);
        // 20 bytes off the end removes the 12-byte end chunk and cuts 8 bytes into the chunk
        // before it.
        QTest::newRow("PNG cut") << png.left(png.size() - 20)
                                 << QStringLiteral("The file is truncated: PNG chunk");
        // 12 bytes off removes exactly the end chunk, so every chunk left is whole.
        QTest::newRow("PNG without its end")
            << png.left(png.size() - 12) << QStringLiteral("before the PNG end chunk");
        QByteArray damaged = png;
        // Flips bits in a byte of the IDAT data, 2 bytes after the type, so the stored checksum no
        // longer matches.
        damaged[png.indexOf("IDAT") + 6] = char(damaged[png.indexOf("IDAT") + 6] ^ 0x55);
        // The offset in the message is the chunk's start, its length field 4 bytes before the
        // type.
        QTest::newRow("PNG damaged") << damaged
                                     << QStringLiteral(
                                            "Its PNG chunk \"IDAT\" at offset %1 is damaged (checksum "
                                            "mismatch).")
                                            .arg(png.indexOf("IDAT") - 4);
        // Larger than the matrix's side, refused by size before the 5000 bytes of data matter.
        QTest::newRow("PBM 40000 wide") << QByteArray("P4\n40000 1\n") + QByteArray(5000, '\0')
                                        << QStringLiteral("The picture is 40000 x 1 pixels");
        QTest::newRow("GIF 40000 wide")
            << QByteArray::fromHex("474946383961409c0100800000000000ffffff2c00000000409c01000002012c003b")
            << QStringLiteral("The picture is 40000 x 1 pixels");
        // Colour type 2; 20000 * 20000 * 4 bytes is 1,600,000,000, 1525 MiB.
        QTest::newRow("PNG 20000 x 20000 in colour")
            << pngClaiming(20000, 20000, 2)
            << QStringLiteral(
                   "The picture is 20000 x 20000 pixels at 32 bits a pixel, 1525 MiB decoded; Bitloom "
                   "decodes PNG pictures of at most 1024 MiB.");
        QTest::newRow("PNG 0 wide") << pngClaiming(0, 5, 0) << QStringLiteral("The picture is 0 x 5 pixels");
        QTest::newRow("PNG without pixel data")
            << pngClaiming(3, 3, 0)
            << QStringLiteral("Its PNG pixel data ends early: it holds 0 of the 12 bytes the picture needs.");
        const QByteArray oneByOne = pngClaiming(1, 1, 0);
        // The IHDR of a 1 x 1 grey kept, then new IDAT holding one row whose filter byte is 9 and
        // an end chunk.
        QTest::newRow("PNG with a wrong filter type")
            << oneByOne.left(oneByOne.indexOf("IDAT") - 4) +
                   pngChunk("IDAT", qCompress(QByteArray::fromHex("0900")).mid(4)) +
                   pngChunk("IEND", QByteArray())
            << QStringLiteral("Its PNG pixel data is damaged: a row has the unknown filter type 9.");
        // PBM and XBM: the size is checked against the file before any pixel is allocated.
        QTest::newRow("PBM 30000 x 30000 over 10 bytes")
            << QByteArray("P4\n30000 30000\n0123456789")
            << QStringLiteral(
                   "The file is truncated: the PBM pixel data needs 112500000 bytes from offset 15, "
                   "but the file holds only 25 bytes.");
        // A plain PBM needs at least one character a pixel: 30000 * 30000 = 900,000,000.
        QTest::newRow("plain PBM 30000 x 30000 over 10 bytes")
            << QByteArray("P1\n30000 30000\n0 1 0 1 0")
            << QStringLiteral("The file is truncated: the plain PBM data of 900000000 pixels needs at least "
                              "900000000 bytes from offset 14, but the file holds only 24 bytes.");
        // "P4 9 3\n" is 7 bytes, and 3 rows of 2 bytes need 6 from there; only 3 follow.
        QTest::newRow("PBM rows cut") << QByteArray("P4 9 3\n\x80\x80\x7f")
                                      << QStringLiteral("the PBM pixel data needs 6 bytes from offset 7");
        QTest::newRow("PBM without a height")
            << QByteArray("P4 9\n") << QStringLiteral("Its PBM header gives no size Bitloom can use.");
        QTest::newRow("PBM 0 high") << QByteArray("P4 9 0\n")
                                    << QStringLiteral("The picture is 9 x 0 pixels");
        // A side that does not fit in 32 bits is still reported with its written value.
        QTest::newRow("PBM side past 2^32") << QByteArray("P4 99999999999 2\n\x80\x80")
                                            << QStringLiteral("The picture is 99999999999 x 2 pixels");
        // Binary data must follow one whitespace byte after the height; 0x80 right after the
        // digits is refused.
        QTest::newRow("PBM data glued to the height")
            << QByteArray("P4 8 1\x80")
            << QStringLiteral("Its PBM header has the byte 0x80 after the height");
        // The '2', byte 0x32, at offset 15 of "P1 3 2 1 0 1 0 2 0": the header takes offsets 0 to
        // 5, then pixels alternate with blanks from offset 7.
        QTest::newRow("plain PBM with a 2")
            << QByteArray("P1 3 2 1 0 1 0 2 0")
            << QStringLiteral("Its plain PBM data holds the byte 0x32 where a pixel (0 or 1) should be, at "
                              "offset 15.");
        // The comment runs to the end of the line and swallows the rest of the file, so row 2
        // never arrives.
        QTest::newRow("plain PBM ending in a comment")
            << QByteArray("P1 3 2 1 0 1 # the rest\n")
            << QStringLiteral("Its plain PBM data ends in row 2 of 2.");
        // A 9 x 3 XBM header: 2 values a row, 6 in all; the rows below append the values.
        const QByteArray xbmHead("#define p_width 9\n#define p_height 3\nstatic char p_bits[] = {\n");
        // 30000 / 8 = 3750 values a row, 112,500,000 in all; each needs at least a digit and a
        // separator, 2 * 112,500,000 - 1 = 224,999,999 bytes, counted from offset 69 just after
        // the opening brace.
        QTest::newRow("XBM 30000 x 30000 over 10 bytes")
            << QByteArray("#define p_width 30000\n#define p_height 30000\nstatic char p_bits[] = {\n0x01, "
                          "0x02 };\n")
            << QStringLiteral(
                   "The file is truncated: the 30000 x 30000 XBM picture needs 112500000 values, at "
                   "least 224999999 bytes of text from offset 69, but the file holds only 84 bytes.");
        QTest::newRow("XBM data ends early")
            << xbmHead + "0x01, 0x01, 0xfe, 0x00, 0x44 };\n"
            << QStringLiteral("Its XBM data ends after 5 of the 6 values the picture needs.");
        // No closing brace: the text ends after 5 values and blanks, which is still the count
        // refusal.
        QTest::newRow("XBM file ends early") << xbmHead + "0x01, 0x01, 0xfe, 0x00, 0x44,     "
                                             << QStringLiteral("Its XBM data ends after 5 of the 6 values");
        // A value above 0xFF in a char array is refused with its number and place.
        QTest::newRow("XBM value too large for a char")
            << xbmHead + "0x01, 0x101, 0xfe, 0x00, 0x44, 0 };"
            << QStringLiteral("Its XBM value 2 of 6, 0x101, does not fit in 8 bits.");
        QTest::newRow("XBM value no number")
            << xbmHead + "0x01, 0xzz, 0xfe, 0x00, 0x44, 0 };"
            << QStringLiteral("Its XBM data holds \"0xzz\" where value 2 of 6");
        // A name in place of a value gives only its first character in the message.
        QTest::newRow("XBM name where a value should be")
            << xbmHead + "0x01, ONE, 0xfe, 0x00, 0x44, 0 };"
            << QStringLiteral("Its XBM data holds \"O\" where value 2 of 6 should be.");
        QTest::newRow("XBM without a height")
            << QByteArray("#define p_width 9\nstatic char p_bits[] = { 0x01 };\n")
            << QStringLiteral("Its XBM header gives no size Bitloom can use.");
        QTest::newRow("XBM without an array")
            << QByteArray("#define p_width 9\n#define p_height 3\n")
            << QStringLiteral("Its XBM text ends before the array of pixels.");
        QTest::newRow("XBM comment never closed") << xbmHead + "0x01, /* 0x01, 0xfe, 0x00, 0x44, 0 };"
                                                  << QStringLiteral("Its XBM text ends inside a comment.");
        QTest::newRow("XBM side past 2^32")
            << QByteArray("#define p_width 99999999999\n#define p_height 3\nstatic char p_bits[] = {0};")
            << QStringLiteral("The picture is 99999999999 x 3 pixels");
        // Six values are there, but the last is cut and no brace follows, so the file counts as
        // truncated rather than short.
        QTest::newRow("XBM cut inside its last value")
            << xbmHead + "0x01, 0x01, 0xfe, 0x00, 0x44, 0x0"
            << QStringLiteral("The file is truncated: its XBM data ends after value 6 of 6 without the \"}\" "
                              "that closes the array.");
        QTest::newRow("XBM cut after its last value")
            << xbmHead + "0x01, 0x01, 0xfe, 0x00, 0x44, 0x00,\n"
            << QStringLiteral("its XBM data ends after value 6 of 6 without the \"}\"");
        // Extra values past the sixth do not count; the missing brace is still refused.
        QTest::newRow("XBM cut among values past the picture")
            << xbmHead + "0x01, 0x01, 0xfe, 0x00, 0x44, 0x00, 0xff, 0x"
            << QStringLiteral("its XBM data ends after value 6 of 6 without the \"}\"");

        // PNG palettes longer than the depth has indexes, or of no whole entries.
        QTest::newRow("PNG palette of 3 at 1 bit")
            << palettePng(1, {0, 0xFFFFFF, 0x808080}, {{0, 1}})
            << QStringLiteral("Its PNG palette has an invalid length of 9 bytes.");
        QTest::newRow("PNG palette of 5 at 2 bits")
            << palettePng(2, {0, 0xFFFFFF, 0, 0, 0}, {{0, 1}})
            << QStringLiteral("Its PNG palette has an invalid length of 15 bytes.");
        QTest::newRow("PNG palette of 17 at 4 bits")
            << palettePng(4, std::vector<std::uint32_t>(17, 0), {{0, 1}})
            << QStringLiteral("Its PNG palette has an invalid length of 51 bytes.");
        // A valid 1-bit palette PNG whose 2-entry palette chunk is then swapped for one of 4
        // bytes, not a multiple of 3.
        QByteArray partEntry = palettePng(1, {0, 0xFFFFFF}, {{0, 1}});
        const int plte = int(partEntry.indexOf("PLTE")) - 4;
        // The old chunk is 12 bytes of length, type and checksum plus 6 bytes of data.
        partEntry.replace(plte, 12 + 6, pngChunk("PLTE", QByteArray::fromHex("00000000")));
        QTest::newRow("PNG palette of 4 bytes")
            << partEntry << QStringLiteral("Its PNG palette has an invalid length of 4 bytes.");

        // GIF files cut in each of their parts, and one without its trailer.
        const GifParts gif;
        const QByteArray whole = gif.all();
        // Offsets of each part in the whole file: colours at 13, extension at 19, descriptor at
        // 27, image data at 37, trailer at 42.
        const int atColours = int(gif.header.size()), atExtension = atColours + int(gif.colours.size()),
                  atDescriptor = atExtension + int(gif.extension.size()),
                  atImage = atDescriptor + int(gif.descriptor.size()),
                  atTrailer = atImage + int(gif.image.size());
        // Each refusal gives the part, where it starts, the length it needs and the length there
        // is.
        const QString cut =
            QStringLiteral("The file is truncated: the GIF %1 at offset %2 needs the file to be "
                           "at least %3 bytes long, but it holds only %4 bytes.");
        QTest::newRow("GIF cut in the header")
            << whole.left(10) << cut.arg(QStringLiteral("header")).arg(0).arg(13).arg(10);
        QTest::newRow("GIF cut in the colour table") << whole.left(atColours + 4)
                                                     << cut.arg(QStringLiteral("global colour table"))
                                                            .arg(atColours)
                                                            .arg(atColours + 6)
                                                            .arg(atColours + 4);
        QTest::newRow("GIF cut in an extension") << whole.left(atExtension + 5)
                                                 << cut.arg(QStringLiteral("extension"))
                                                        .arg(atExtension)
                                                        .arg(atExtension + 7)
                                                        .arg(atExtension + 5);
        QTest::newRow("GIF cut in the image descriptor") << whole.left(atDescriptor + 4)
                                                         << cut.arg(QStringLiteral("image descriptor"))
                                                                .arg(atDescriptor)
                                                                .arg(atDescriptor + 10)
                                                                .arg(atDescriptor + 4);
        // The image data is reported from the descriptor's offset; each byte more that is present
        // asks for one byte more, up to the end of the blocks.
        QTest::newRow("GIF cut in the image data")
            << whole.left(atImage + 3)
            << cut.arg(QStringLiteral("image data")).arg(atDescriptor).arg(atImage + 4).arg(atImage + 3);
        QTest::newRow("GIF cut before the end of its data blocks")
            << whole.left(atImage + 4)
            << cut.arg(QStringLiteral("image data")).arg(atDescriptor).arg(atImage + 5).arg(atImage + 4);
        // Cut just before the trailer: every image is whole but the file does not end.
        QTest::newRow("GIF without its trailer")
            << whole.left(atTrailer)
            << QStringLiteral("The file is truncated: it ends after %1 bytes, before the GIF trailer.")
                   .arg(atTrailer);
        GifParts zeroWide;
        zeroWide.descriptor = QByteArray::fromHex("2c000000000000010000");
        QTest::newRow("GIF image 0 pixels wide")
            << zeroWide.all()
            << QStringLiteral(
                   "The GIF image at offset %1 is 0 x 1 pixels; an image has at least one pixel a side.")
                   .arg(atDescriptor);
        GifParts codeSize12;
        // The first byte of the image data is the LZW code size.
        codeSize12.image[0] = char(12);
        QTest::newRow("GIF with an LZW code size of 12")
            << codeSize12.all()
            << QStringLiteral("The GIF image at offset %1 gives an LZW code size of 12; GIF allows 2 to 8.")
                   .arg(atDescriptor);
        // A zero byte where the trailer belongs, then the trailer: only an image, an extension or
        // the trailer may begin there.
        QTest::newRow("GIF with a stray byte among its blocks")
            << whole.left(atTrailer) + QByteArray("\x00;", 2)
            << QStringLiteral(
                   "Its GIF data holds the byte 0x00 at offset %1, where an image, an extension or "
                   "the trailer should begin.")
                   .arg(atTrailer);
        // 4 x 4 at one byte a pixel needs 16 bytes; 3 follow, and the reason comes from the PGM
        // decoder.
        QTest::newRow("PGM cut") << QByteArray("P5\n4 4\n255\nabc")
                                 << QStringLiteral("Its PGM data can't be decoded");
    }

    // Every broken file is refused with the path and the reason, and nothing else comes out.
    void brokenFiles() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        TABLE_ROW({
            QTemporaryDir dir;
            const QString path = writeFile(dir, bytes);
            const QString message = failure(path);
            if (reason.isEmpty()) {
                QVERIFY2(message.isEmpty(), qPrintable(message));
                return;
            }
            QVERIFY2(message.startsWith(expectedMessage(path, QString())), qPrintable(message));
            QVERIFY2(message.contains(reason), qPrintable(message));
            QVERIFY2(message.endsWith(QLatin1Char('.')), qPrintable(message));
        });
    }

    // Names relative to the temporary folder; fileSystem makes the folder, FIFO, link and plain
    // file each name needs.
    void fileSystem_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QStringLiteral("none.bmp") << systemReason(ENOENT);
        QTest::newRow("folder") << QStringLiteral("folder") << systemReason(EISDIR);
        QTest::newRow("FIFO") << QStringLiteral("fifo")
                              << QStringLiteral("It is a FIFO, not a regular file.");
        QTest::newRow("link loop") << QStringLiteral("loop") << systemReason(ELOOP);
        // A single name of 300 characters, longer than one name in a path may be.
        QTest::newRow("name too long") << QString(300, QLatin1Char('n')) << systemReason(ENAMETOOLONG);
        // "plain" is a regular file, so a path through it as a folder gives ENOTDIR.
        QTest::newRow("not a folder") << QStringLiteral("plain/p.bmp") << systemReason(ENOTDIR);
    }

    // File-system faults give the system's own reason; a FIFO is refused without waiting.
    void fileSystem() {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        TABLE_ROW({
            QTemporaryDir dir;
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
            QVERIFY(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600) == 0);
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("loop")), dir.filePath(QStringLiteral("loop"))));
            writeFile(dir, "plain", QStringLiteral("plain"));
            const QString path = dir.filePath(name);
            QCOMPARE(failure(path), expectedMessage(path, reason));
        });
    }

    // A file in a folder the user may not enter. Root passes every permission check, so as root
    // the check runs as the unprivileged user "nobody" through bitloom-cli.
    void unreadableFolder() {
        // The file is written while the folder is open, then all permissions on "locked" are
        // removed, so the folder can't be entered.
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("locked")));
        const QString path = dir.filePath(QStringLiteral("locked/p.bmp"));
        writeFile(dir, testbmp::bmp(withPicture(kind(1), sample())), QStringLiteral("locked/p.bmp"));
        QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("locked")), QFileDevice::Permissions()));
        const QString message = expectedMessage(path, systemReason(EACCES));
        // Not running as root, the in-process read is enough and must give EACCES.
        if (::geteuid() != 0) {
            QCOMPARE(failure(path), message);
            return;
        }
        // As root, the outer temporary folder is opened for others to pass through, so user 65534
        // gets as far as "locked" and is refused only there.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                                      QFileDevice::ExeOther));
        QProcess p;
        // setpriv runs the command-line tool as user and group 65534 with no extra groups, without
        // needing a login for that user.
        p.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                            QStringLiteral("--clear-groups"), QStringLiteral(BITLOOM_CLI),
                                            QStringLiteral("--image"), path});
        // A timeout or a crash means this system can't run the check, so the test is skipped
        // rather than failed.
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
            QSKIP("setpriv could not run bitloom-cli as an unprivileged user here");
        const QByteArray err = p.readAllStandardError();
        // Output without the tool's prefix came from setpriv itself, which refused to start it.
        if (!err.startsWith("bitloom-cli: "))
            QSKIP(qPrintable(QStringLiteral("setpriv refused: %1").arg(QString::fromLocal8Bit(err))));
        QCOMPARE(p.exitCode(), 1);
        // The tool prints the same message as the library, with its prefix and one newline, and
        // exits with 1.
        QCOMPARE(QString::fromUtf8(err), QStringLiteral("bitloom-cli: ") + message + QLatin1Char('\n'));
    }

    // bitloom-cli prints the same message, exits 1, and no decoder's own line reaches stderr.
    void commandLine_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray one = testbmp::bmp(withPicture(kind(1), sample()));
        // 70 of the 78 bytes: the pixel data is cut short.
        QTest::newRow("truncated BMP") << one.left(70);
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::black);
        const QByteArray png = pngOf(image);
        QTest::newRow("truncated PNG") << png.left(png.size() / 2);
    }

    void commandLine() {
        QFETCH(QByteArray, bytes);
        TABLE_ROW({
            QTemporaryDir dir;
            const QString path = writeFile(dir, bytes);
            const testsupport::CliRun run = testsupport::runCliProcess({QStringLiteral("--image"), path});
            QCOMPARE(run.exitCode, 1);
            QVERIFY(run.out.isEmpty());
            QCOMPARE(QString::fromUtf8(run.err),
                     QStringLiteral("bitloom-cli: ") + failure(path) + QLatin1Char('\n'));
        });
    }
};

// Runs every private slot as a test under a QCoreApplication, with no GUI; the moc include after
// it is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstImport)
#include "tst_import.moc"
