#pragma once
// A small BMP writer for the import tests and the fuzz seeds: every header kind, depth and
// compression the reader takes, written from a grid of pixel values, so that each test makes
// the exact file it needs and the broken ones are a valid file with one thing changed.

#include <QByteArray>
#include <QtGlobal>

#include <cstdint>
#include <vector>

namespace testbmp {

enum class Header { Core12, Os2Short16, Os2Full64, Info40, V3_56, V4_108, V5_124 };
enum class Packing { Plain, Rle8, Rle4, BitFields };

struct BmpLayout {
    int bits = 24;
    Header header = Header::Info40;
    Packing packing = Packing::Plain;
    bool topDown = false;
    // Palette entries as 0xRRGGBB, for 1, 4 and 8 bits.
    std::vector<std::uint32_t> palette;
    // Red, green, blue masks for bit fields (and written into V4/V5 headers).
    std::uint32_t masks[3] = {0, 0, 0};
    // values[y][x], top row first: a palette index, a raw 16 or 32-bit pixel, or 0xRRGGBB at 24 bits.
    std::vector<std::vector<std::uint32_t>> values;
};

inline void put16(QByteArray& b, int at, std::uint32_t v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}
inline void put32(QByteArray& b, int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}
inline void append(QByteArray& b, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

inline int headerSize(Header h) {
    switch (h) {
    case Header::Core12:
        return 12;
    case Header::Os2Short16:
        return 16;
    case Header::Os2Full64:
        return 64;
    case Header::Info40:
        return 40;
    case Header::V3_56:
        return 56;
    case Header::V4_108:
        return 108;
    case Header::V5_124:
        return 124;
    }
    return 40;
}

// One row of run-length data: runs of equal pixels, and literal stretches where pixels change
// often; ends with an end of line.
inline void encodeRleRow(QByteArray& out, const std::vector<std::uint32_t>& row, bool four) {
    const int w = int(row.size());
    int x = 0;
    while (x < w) {
        int run = 1;
        while (x + run < w && run < 255 && row[size_t(x + run)] == row[size_t(x)])
            ++run;
        if (run >= 3 || w - x < 3) {
            const std::uint32_t v = row[size_t(x)];
            out.append(char(run));
            out.append(char(four ? (v << 4 | v) : v));
            x += run;
            continue;
        }
        int lit = 0; // up to the next run of three, at least 3 pixels
        while (x + lit < w && lit < 255 &&
               (lit < 3 || !(x + lit + 2 < w && row[size_t(x + lit)] == row[size_t(x + lit + 1)] &&
                             row[size_t(x + lit)] == row[size_t(x + lit + 2)])))
            ++lit;
        out.append(char(0));
        out.append(char(lit));
        QByteArray data;
        for (int i = 0; i < lit; ++i) {
            const std::uint32_t v = row[size_t(x + i)];
            if (!four)
                data.append(char(v));
            else if (i % 2 == 0)
                data.append(char(v << 4));
            else
                data[data.size() - 1] = char(data[data.size() - 1] | char(v));
        }
        if (data.size() % 2)
            data.append(char(0));
        out.append(data);
        x += lit;
    }
    out.append(char(0));
    out.append(char(0));
}

inline QByteArray bmp(const BmpLayout& s) {
    const int height = int(s.values.size());
    const int width = height ? int(s.values[0].size()) : 0;
    const int infoSize = headerSize(s.header);
    const bool core = s.header == Header::Core12;
    const bool bitFields = s.packing == Packing::BitFields;
    const int compression = s.packing == Packing::Rle8   ? 1
                            : s.packing == Packing::Rle4 ? 2
                            : bitFields                  ? 3
                                                         : 0;

    QByteArray b(14 + infoSize, '\0');
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 14, std::uint32_t(infoSize));
    if (core) {
        put16(b, 18, std::uint32_t(width));
        put16(b, 20, std::uint32_t(height));
        put16(b, 22, 1);
        put16(b, 24, std::uint32_t(s.bits));
    } else {
        put32(b, 18, std::uint32_t(width));
        put32(b, 22, std::uint32_t(s.topDown ? -height : height));
        put16(b, 26, 1);
        put16(b, 28, std::uint32_t(s.bits));
        if (infoSize >= 20)
            put32(b, 30, std::uint32_t(compression));
        if (infoSize >= 36 && s.bits <= 8)
            put32(b, 46, std::uint32_t(s.palette.size()));
        if (infoSize >= 52)
            for (int i = 0; i < 3; ++i)
                put32(b, 54 + 4 * i, s.masks[i]);
    }
    if (bitFields && infoSize == 40)
        for (std::uint32_t m : s.masks)
            append(b, m, 4);
    for (std::uint32_t c : s.palette)
        append(b, c, core ? 3 : 4);
    put32(b, 10, std::uint32_t(b.size()));

    QByteArray data;
    for (int n = 0; n < height; ++n) {
        const auto& row = s.values[size_t(s.topDown ? n : height - 1 - n)];
        if (s.packing == Packing::Rle8 || s.packing == Packing::Rle4) {
            encodeRleRow(data, row, s.packing == Packing::Rle4);
            continue;
        }
        QByteArray line;
        if (s.bits < 8) {
            line.fill('\0', (width * s.bits + 7) / 8);
            for (int x = 0; x < width; ++x) {
                const int bit = x * s.bits;
                line[bit / 8] = char(line[bit / 8] | char(row[size_t(x)] << (8 - s.bits - bit % 8)));
            }
        } else {
            for (int x = 0; x < width; ++x)
                append(line, row[size_t(x)], s.bits / 8);
        }
        while (line.size() % 4)
            line.append('\0');
        data.append(line);
    }
    if (s.packing == Packing::Rle8 || s.packing == Packing::Rle4) {
        data.append(char(0));
        data.append(char(1));
    }
    if (!core && infoSize >= 24)
        put32(b, 34, std::uint32_t(data.size()));
    b.append(data);
    put32(b, 2, std::uint32_t(b.size()));
    return b;
}

} // namespace testbmp
