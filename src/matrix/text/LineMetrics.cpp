#include "LineMetrics.h"

#include <QFontMetrics>
#include <QRawFont>

namespace bitloom {

namespace {

bool holds(const QByteArray& table, int offset, int size) {
    return offset >= 0 && table.size() >= offset + size;
}

int u16(const QByteArray& table, int offset) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(table.constData()) + offset;
    return (bytes[0] << 8) | bytes[1];
}

int s16(const QByteArray& table, int offset) {
    const int value = u16(table, offset);
    return value >= 0x8000 ? value - 0x10000 : value;
}

// round(units x pixelsPerEm / unitsPerEm), halves up, for either sign.
int scaled(long long units, int pixelsPerEm, int unitsPerEm) {
    const long long twice = 2 * units * pixelsPerEm + unitsPerEm;
    const long long divisor = 2LL * unitsPerEm;
    const long long quotient = twice / divisor;
    return static_cast<int>(twice % divisor < 0 ? quotient - 1 : quotient); // floor
}

// Byte offsets of the fields read, as the OpenType tables lay them out.
constexpr int kHeadUnitsPerEm = 18;
constexpr int kHheaAscender = 4;
constexpr int kHheaDescender = 6;
constexpr int kOs2WinAscent = 74;
constexpr int kOs2WinDescent = 76;

} // namespace

std::optional<LineMetrics> windowsLineMetrics(const QByteArray& head, const QByteArray& hhea,
                                              const QByteArray& os2, int pixelsPerEm) {
    if (pixelsPerEm < 1 || !holds(head, kHeadUnitsPerEm, 2))
        return std::nullopt;
    const int unitsPerEm = u16(head, kHeadUnitsPerEm);
    if (unitsPerEm == 0)
        return std::nullopt;

    long long ascent = 0, descent = 0;
    if (holds(os2, kOs2WinDescent, 2) && u16(os2, kOs2WinAscent) + u16(os2, kOs2WinDescent) != 0) {
        ascent = u16(os2, kOs2WinAscent);
        descent = u16(os2, kOs2WinDescent);
    } else if (holds(hhea, kHheaDescender, 2)) {
        ascent = s16(hhea, kHheaAscender);
        descent = -s16(hhea, kHheaDescender); // stored below the baseline, as a negative number
    } else {
        return std::nullopt;
    }
    const LineMetrics line{scaled(ascent, pixelsPerEm, unitsPerEm), scaled(descent, pixelsPerEm, unitsPerEm)};
    if (line.height() < 1)
        return std::nullopt;
    return line;
}

LineMetrics lineMetrics(const QFont& font) {
    const QRawFont face = QRawFont::fromFont(font);
    if (face.isValid()) {
        const int pixelsPerEm = font.pixelSize() > 0 ? font.pixelSize() : qRound(face.pixelSize());
        if (const auto line = windowsLineMetrics(face.fontTable("head"), face.fontTable("hhea"),
                                                 face.fontTable("OS/2"), pixelsPerEm))
            return *line;
    }
    const QFontMetrics metrics(font);
    return {metrics.ascent(), metrics.descent()};
}

} // namespace bitloom
