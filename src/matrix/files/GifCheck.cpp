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
                const std::uint8_t packed = take(9, QStringLiteral("image descriptor"), at)[8];
                colourTable(packed, QStringLiteral("local colour table"));
                take(1, QStringLiteral("image data"), at);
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
