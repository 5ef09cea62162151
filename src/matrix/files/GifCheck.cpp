#include "GifCheck.h"

#include <QString>

namespace bitloom {

namespace {

QString bytes(std::uint64_t n) {
    return n == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(n);
}

class GifWalk {
public:
    explicit GifWalk(const InputFile& file)
        : file_(file)
        , in_(file, 0, file.size()) {}

    // The next n bytes of `what`, which starts at `start`.
    const std::uint8_t* take(std::size_t n, const QString& what, std::uint64_t start) {
        const std::uint64_t end = in_.position() + n;
        const std::uint8_t* p = in_.take(n);
        if (p == nullptr)
            file_.refuse(QStringLiteral("The file is truncated: the GIF %1 at offset %2 needs the file to be "
                                        "at least %3 long, but it holds only %4.")
                             .arg(what)
                             .arg(start)
                             .arg(bytes(end), bytes(file_.size())));
        return p;
    }

    // A colour table of 2^(bits + 1) entries of 3 bytes.
    void colourTable(std::uint8_t packed, const QString& what) {
        if (packed & 0x80) {
            const std::uint64_t start = in_.position();
            take(std::size_t(3) << ((packed & 7) + 1), what, start);
        }
    }

    // Data blocks up to the empty block that ends them.
    void dataBlocks(const QString& what, std::uint64_t start) {
        for (;;) {
            const std::uint8_t size = *take(1, what, start);
            if (size == 0)
                return;
            take(size, what, start);
        }
    }

    // The images the file holds.
    std::uint64_t run() {
        const std::uint64_t size = file_.size();
        std::uint64_t images = 0;
        // The signature and the screen descriptor, whose packed byte tells the global colour table.
        const std::uint8_t screen = take(13, QStringLiteral("header"), 0)[10];
        colourTable(screen, QStringLiteral("global colour table"));
        for (;;) {
            const std::uint64_t at = in_.position();
            if (at >= size)
                file_.refuse(
                    QStringLiteral("The file is truncated: it ends after %1, before the GIF trailer.")
                        .arg(bytes(size)));
            const std::uint8_t introducer = *take(1, QString(), at);
            if (introducer == 0x3B) // the trailer; anything after it is not read
                return images;
            if (introducer == 0x21) {
                take(1, QStringLiteral("extension"), at);
                dataBlocks(QStringLiteral("extension"), at);
            } else if (introducer == 0x2C) {
                const std::uint8_t* d = take(9, QStringLiteral("image descriptor"), at);
                const int width = d[4] | (d[5] << 8);
                const int height = d[6] | (d[7] << 8);
                const std::uint8_t packed = d[8];
                // An image of no pixels draws nothing and leaves nothing to divide a row by.
                if (width == 0 || height == 0)
                    file_.refuse(
                        QStringLiteral("The GIF image at offset %1 is %2 x %3 pixels; an image has at "
                                       "least one pixel a side.")
                            .arg(at)
                            .arg(width)
                            .arg(height));
                colourTable(packed, QStringLiteral("local colour table"));
                // The LZW code size, which every decoder needs: Qt's would decode any without a word.
                const int codeSize = *take(1, QStringLiteral("image data"), at);
                if (codeSize < 2 || codeSize > 8)
                    file_.refuse(
                        QStringLiteral(
                            "The GIF image at offset %1 gives an LZW code size of %2; GIF allows 2 to 8.")
                            .arg(at)
                            .arg(codeSize));
                dataBlocks(QStringLiteral("image data"), at);
                ++images;
            } else {
                file_.refuse(
                    QStringLiteral("Its GIF data holds the byte 0x%1 at offset %2, where an image, an "
                                   "extension or the trailer should begin.")
                        .arg(introducer, 2, 16, QLatin1Char('0'))
                        .arg(at));
            }
        }
    }

private:
    const InputFile& file_;
    InputStream in_;
};

} // namespace

std::uint64_t checkGifStructure(const InputFile& file) {
    return GifWalk(file).run();
}

} // namespace bitloom
