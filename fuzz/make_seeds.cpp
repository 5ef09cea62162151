// Writes the fuzz corpus's seeds: small valid BMPs of every kind the reader takes (1, 4, 8, 16,
// 24 and 32 bits; RLE4, RLE8; bit fields; top-down; the OS/2 headers), a PNG, plain and binary
// PBMs and XBMs in the X11 and X10 forms (our own readers of text headers: numbers, comments and
// the size checked against the file), into the folder given as the argument.

#include "../tests/BmpWriter.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QString>

#include <cstdio>

using testbmp::BmpLayout;
using testbmp::Header;
using testbmp::Packing;

namespace {

void save(const QString& folder, const QString& name, const QByteArray& bytes) {
    QFile f(folder + QLatin1Char('/') + name);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    struct Seed {
        const char* name;
        int bits;
        Packing packing;
        Header header;
        bool topDown;
    };
    const Seed seeds[] = {
        {"1", 1, Packing::Plain, Header::Info40, false},
        {"1-topdown", 1, Packing::Plain, Header::Info40, true},
        {"4", 4, Packing::Plain, Header::Info40, false},
        {"4-rle4", 4, Packing::Rle4, Header::Info40, false},
        {"8", 8, Packing::Plain, Header::Info40, false},
        {"8-rle8", 8, Packing::Rle8, Header::Info40, false},
        {"16", 16, Packing::Plain, Header::Info40, false},
        {"16-fields", 16, Packing::BitFields, Header::Info40, false},
        {"16-v5-fields", 16, Packing::BitFields, Header::V5_124, false},
        {"24", 24, Packing::Plain, Header::Info40, false},
        {"24-topdown", 24, Packing::Plain, Header::Info40, true},
        {"32", 32, Packing::Plain, Header::Info40, false},
        {"32-fields", 32, Packing::BitFields, Header::Info40, false},
        {"32-v4-fields", 32, Packing::BitFields, Header::V4_108, false},
        {"32-v3-fields", 32, Packing::BitFields, Header::V3_56, false},
        {"1-os2-1x", 1, Packing::Plain, Header::Core12, false},
        {"24-os2-1x", 24, Packing::Plain, Header::Core12, false},
        {"4-os2-2x-short", 4, Packing::Plain, Header::Os2Short16, false},
        {"8-os2-2x", 8, Packing::Rle8, Header::Os2Full64, false},
    };
    for (const Seed& s : seeds) {
        BmpLayout layout;
        layout.bits = s.bits;
        layout.packing = s.packing;
        layout.header = s.header;
        layout.topDown = s.topDown;
        if (s.bits <= 8)
            for (int i = 0; i < (1 << s.bits); ++i)
                layout.palette.push_back(std::uint32_t(i * 0x9E3779B1u) & 0xFFFFFF);
        if (s.packing == Packing::BitFields) {
            const std::uint32_t m16[3] = {0xF800, 0x07E0, 0x001F};
            const std::uint32_t m32[3] = {0xFF0000, 0x00FF00, 0x0000FF};
            for (int i = 0; i < 3; ++i)
                layout.masks[i] = s.bits == 16 ? m16[i] : m32[i];
        }
        const int width = 11, height = 5;
        const std::uint32_t limit = s.bits <= 8    ? (1u << s.bits)
                                    : s.bits == 32 ? 0xFFFFFFFFu
                                                   : (1u << s.bits) - 1;
        layout.values.assign(height, std::vector<std::uint32_t>(width));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                layout.values[size_t(y)][size_t(x)] =
                    (x / 3 + y) % 2 ? 0 : std::uint32_t(x * 2654435761u + y * 40503u) % (limit ? limit : 1);
        save(folder, QStringLiteral("seed-%1.bmp").arg(QLatin1String(s.name)), testbmp::bmp(layout));
    }
    QImage image(11, 5, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(3, 2, qRgb(0, 0, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    save(folder, QStringLiteral("seed.png"), png);
    for (const char* format : {"JPEG", "WEBP"}) {
        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        if (image.save(&out, format, 50))
            save(folder, QStringLiteral("seed.%1").arg(QString::fromLatin1(format).toLower()), bytes);
    }
    save(folder, QStringLiteral("seed.pbm"), QByteArray("P1\n4 2\n1 0 1 0\n0 1 0 1\n"));
    save(folder, QStringLiteral("seed-comments.pbm"),
         QByteArray("P1 # c\n9 2\n100000001 # row\n011111110\n"));
    save(folder, QStringLiteral("seed-binary.pbm"),
         QByteArray("P4\n# Written by Bitloom\n9 2\n") + QByteArray::fromHex("80807f00"));
    save(folder, QStringLiteral("seed.xbm"),
         QByteArray("#define p_width 9\n#define p_height 2\nstatic unsigned char p_bits[] = {\n"
                    "   0x01, 0x01, 0xfe, 0x00};\n"));
    save(folder, QStringLiteral("seed-x10.xbm"),
         QByteArray("/* X10 */\n#define p_width 9\n#define p_height 2\nstatic short p_bits[] = {\n"
                    "   0x0101, 0x00fe}; // end\n"));
    return 0;
}
