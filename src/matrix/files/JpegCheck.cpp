#include "JpegCheck.h"

#include <QString>

#include <cstring>

namespace bitloom {

namespace {

QString bytes(std::uint64_t n) {
    return n == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(n);
}

} // namespace

bool isJpegSignature(const std::uint8_t* head, std::size_t n) noexcept {
    return n >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

bool isWebpSignature(const std::uint8_t* head, std::size_t n) noexcept {
    return n >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WEBP", 4) == 0;
}

void checkJpegStructure(const InputFile& file) {
    const std::uint64_t size = file.size();
    InputStream in(file, 0, size);
    in.skip(2); // the start mark
    // The segments before the picture data, each a mark and (but for the few without) a length.
    const auto endsEarly = [&] {
        file.refuse(QStringLiteral("The file is truncated: it ends after %1, before the JPEG picture data.")
                        .arg(bytes(size)));
    };
    for (;;) {
        const std::uint64_t at = in.position();
        const std::uint8_t* first = in.take(1);
        if (first == nullptr)
            endsEarly();
        if (*first != 0xFF)
            file.refuse(QStringLiteral("Its JPEG data has no segment mark at offset %1.").arg(at));
        std::uint8_t kind = 0xFF;
        while (kind == 0xFF) { // fill bytes may stand before a mark
            const std::uint8_t* next = in.take(1);
            if (next == nullptr)
                endsEarly();
            kind = *next;
        }
        if (kind == 0xD9)
            file.refuse(QStringLiteral("Its JPEG data ends at offset %1 before any picture data.").arg(at));
        if (kind == 0x01 || (kind >= 0xD0 && kind <= 0xD7))
            continue;
        const std::uint8_t* length = in.take(2);
        const std::uint64_t declared = length ? std::uint64_t(length[0] << 8 | length[1]) : 2;
        if (length == nullptr || at + 2 + declared > size)
            file.refuse(
                QStringLiteral("The file is truncated: the JPEG segment at offset %1 needs the file to "
                               "be at least %2 long, but it holds only %3.")
                    .arg(at)
                    .arg(bytes(at + 2 + declared), bytes(size)));
        if (declared < 2)
            file.refuse(
                QStringLiteral("Its JPEG segment at offset %1 gives a length of %2.").arg(at).arg(declared));
        in.skip(declared - 2);
        if (kind == 0xDA)
            break; // the picture data follows
    }
    // The picture data (and the later scans of a progressive file) run to the end mark FF D9.
    bool mark = false;
    while (in.remaining() > 0) {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(in.remaining(), InputStream::kBufferSize));
        const std::uint8_t* p = in.take(n);
        for (std::size_t i = 0; i < n; ++i) {
            if (mark && p[i] == 0xD9)
                return;
            mark = p[i] == 0xFF;
        }
    }
    file.refuse(QStringLiteral("The file is truncated: its JPEG picture data ends after %1 without the end "
                               "mark.")
                    .arg(bytes(size)));
}

void checkWebpStructure(const InputFile& file) {
    std::uint8_t head[12];
    if (file.size() < sizeof head)
        file.refuse(
            QStringLiteral("The file is truncated: the WebP header needs 12 bytes, but the file holds "
                           "only %1.")
                .arg(bytes(file.size())));
    file.readAt(0, head, sizeof head);
    const std::uint64_t riff = std::uint64_t(head[4]) | std::uint64_t(head[5]) << 8 |
                               std::uint64_t(head[6]) << 16 | std::uint64_t(head[7]) << 24;
    if (riff + 8 > file.size())
        file.refuse(
            QStringLiteral("The file is truncated: its WebP data needs %1, but the file holds only %2.")
                .arg(bytes(riff + 8), bytes(file.size())));
}

} // namespace bitloom
