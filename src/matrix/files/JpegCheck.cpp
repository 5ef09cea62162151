#include "JpegCheck.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <vector>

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

namespace {

// A scan's bytes one at a time, read a buffer at a time from where the scan's data begins.
class ByteReader {
public:
    ByteReader(const InputFile& file, std::uint64_t begin)
        : in_(file, begin, file.size()) {}
    // The next byte, or -1 at the end of the file.
    int next() {
        if (at_ == size_) {
            size_ = std::size_t(std::min<std::uint64_t>(in_.remaining(), InputStream::kBufferSize));
            at_ = 0;
            if (size_ == 0)
                return -1;
            data_ = in_.take(size_);
        }
        return data_[at_++];
    }
    // The offset of the byte next() returns.
    std::uint64_t position() const noexcept { return in_.position() - (size_ - at_); }

private:
    InputStream in_;
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t at_ = 0;
};

// A Huffman table as JPEG codes it: the code lengths' counts, the symbols in code order.
struct HuffmanTable {
    bool defined = false;
    int maxCode[18] = {};
    int valueAt[17] = {};
    int minCode[17] = {};
    std::uint8_t values[256] = {};
    // The codes up to 9 bits long, by their first 9 bits: length << 8 | symbol; 0 for longer ones.
    std::uint16_t fast[512] = {};
};

struct Component {
    int id = 0;
    int h = 1;
    int v = 1;
    int dcTable = 0;
    int acTable = 0;
};

// The walk of one scan's entropy-coded data, counting the blocks it codes, so that data that
// stops (at a mark) before the picture's last block is told from a whole scan. Only the codes
// are read: nothing is decoded.
class ScanWalk {
public:
    enum class End { Whole, Short, FileEnd, Unsure };

    ScanWalk(ByteReader& in, const HuffmanTable* dc, const HuffmanTable* ac)
        : in_(in)
        , dc_(dc)
        , ac_(ac) {}

    // The mark the data stopped at (-1: the file's end), once walk has returned.
    int mark() const { return mark_; }
    std::uint64_t unitsDone() const { return done_; }

    // units units of blocks each; restart: the restart interval in units (0: none). kind: 0 a
    // sequential scan, 1 a progressive scan's first DC pass, 2 its DC refinement, 3 its first AC
    // pass (ss..se).
    End walk(const std::vector<const Component*>& blocks, std::uint64_t units, int restart, int kind, int ss,
             int se) {
        for (std::uint64_t u = 0; u < units; ++u) {
            if (restart > 0 && u > 0 && u % std::uint64_t(restart) == 0) {
                // Byte aligned, then a restart mark.
                if (count_ >= 8)
                    return End::Unsure; // more data than the interval's
                count_ = 0;
                eobRun_ = 0;
                if (!stopped_) {
                    int m = in_.next();
                    if (m < 0)
                        return stopAt(-1);
                    if (m != 0xFF)
                        return End::Unsure;
                    while (m == 0xFF)
                        m = in_.next();
                    mark_ = m;
                }
                stopped_ = false;
                if (mark_ < 0)
                    return stopAt(-1);
                if (mark_ < 0xD0 || mark_ > 0xD7)
                    return End::Short;
            }
            for (const Component* c : blocks) {
                const int r = block(c, kind, ss, se);
                if (r == kCut)
                    return (mark_ >= 0xD0 && mark_ <= 0xD7) ? End::Unsure
                           : mark_ < 0                      ? End::FileEnd
                                                            : End::Short;
                if (r == kBad)
                    return End::Unsure;
            }
            done_ = u + 1;
        }
        return End::Whole;
    }

    // After the scan: the next mark (-1: the file's end), restart marks passed over.
    int nextMark() {
        if (stopped_ && (mark_ < 0xD0 || mark_ > 0xD7))
            return mark_;
        for (;;) {
            int b = in_.next();
            if (b < 0)
                return -1;
            if (b != 0xFF)
                continue;
            do
                b = in_.next();
            while (b == 0xFF);
            if (b < 0)
                return -1;
            if (b != 0 && (b < 0xD0 || b > 0xD7))
                return b;
        }
    }

private:
    static constexpr int kCut = -1;
    static constexpr int kBad = -2;

    End stopAt(int m) {
        mark_ = m;
        stopped_ = true;
        return m < 0 ? End::FileEnd : End::Short;
    }

    // Bytes into the bit buffer up to the next mark, which stops the data.
    void fill() {
        while (count_ <= 56 && !stopped_) {
            int b = in_.next();
            if (b < 0) {
                stopped_ = true;
                mark_ = -1;
                return;
            }
            if (b == 0xFF) {
                int m = in_.next();
                while (m == 0xFF)
                    m = in_.next();
                if (m != 0) {
                    stopped_ = true;
                    mark_ = m;
                    return;
                }
            }
            bits_ = bits_ << 8 | std::uint64_t(b);
            count_ += 8;
        }
    }

    int bit() {
        if (count_ == 0) {
            fill();
            if (count_ == 0)
                return kCut;
        }
        --count_;
        return int(bits_ >> count_) & 1;
    }

    int bits(int n) {
        if (count_ < n)
            fill();
        if (count_ < n)
            return kCut;
        count_ -= n;
        return 0;
    }

    int decode(const HuffmanTable* t) {
        if (count_ < 16)
            fill();
        if (count_ >= 9) {
            const int entry = t->fast[(bits_ >> (count_ - 9)) & 511];
            if (entry != 0) {
                count_ -= entry >> 8;
                return entry & 255;
            }
        }
        int code = 0;
        for (int length = 1; length <= 16; ++length) {
            const int b = bit();
            if (b < 0)
                return b;
            code = code << 1 | b;
            if (code <= t->maxCode[length])
                return t->values[t->valueAt[length] + code - t->minCode[length]];
        }
        return kBad;
    }

    int block(const Component* c, int kind, int ss, int se) {
        const HuffmanTable* dc = &dc_[c->dcTable];
        const HuffmanTable* ac = &ac_[c->acTable];
        if (kind == 2)
            return bit() < 0 ? kCut : 0;
        if (kind == 0 || kind == 1) {
            const int t = decode(dc);
            if (t < 0)
                return t;
            if (t > 16)
                return kBad;
            if (bits(t) < 0)
                return kCut;
            if (kind == 1)
                return 0;
            ss = 1;
            se = 63;
        } else if (eobRun_ > 0) {
            --eobRun_;
            return 0;
        }
        for (int k = ss; k <= se;) {
            const int rs = decode(ac);
            if (rs < 0)
                return rs;
            const int r = rs >> 4, s = rs & 15;
            if (s == 0) {
                if (r == 15) {
                    k += 16;
                    continue;
                }
                if (kind == 3 && r > 0) {
                    int run = 0;
                    for (int i = 0; i < r; ++i) {
                        const int b = bit();
                        if (b < 0)
                            return b;
                        run = run << 1 | b;
                    }
                    eobRun_ = (1 << r) + run - 1;
                }
                return 0;
            }
            k += r;
            if (bits(s) < 0)
                return kCut;
            ++k;
        }
        return 0;
    }

    ByteReader& in_;
    const HuffmanTable* dc_;
    const HuffmanTable* ac_;
    std::uint64_t bits_ = 0;
    int count_ = 0;
    bool stopped_ = false;
    int mark_ = 0;
    int eobRun_ = 0;
    std::uint64_t done_ = 0;
};

bool readHuffmanTables(const std::uint8_t* p, std::size_t n, HuffmanTable dc[4], HuffmanTable ac[4]) {
    std::size_t at = 0;
    while (at < n) {
        if (n - at < 17)
            return false;
        const int kind = p[at] >> 4, id = p[at] & 15;
        if (kind > 1 || id > 3)
            return false;
        HuffmanTable& t = kind == 0 ? dc[id] : ac[id];
        t = HuffmanTable();
        int total = 0;
        for (int i = 0; i < 16; ++i)
            total += p[at + 1 + std::size_t(i)];
        if (total > 256 || n - at - 17 < std::size_t(total))
            return false;
        std::memcpy(t.values, p + at + 17, std::size_t(total));
        int code = 0, k = 0;
        for (int length = 1; length <= 16; ++length) {
            const int count = p[at + std::size_t(length)];
            t.valueAt[length] = k;
            t.minCode[length] = code;
            code += count;
            k += count;
            t.maxCode[length] = count > 0 ? code - 1 : -1;
            code <<= 1;
        }
        for (int length = 1; length <= 9; ++length)
            for (int i = 0; i < p[at + std::size_t(length)]; ++i) {
                const int value = t.minCode[length] + i;
                const int symbol = t.values[t.valueAt[length] + i];
                for (int rest = 0; rest < 1 << (9 - length); ++rest)
                    t.fast[value << (9 - length) | rest] = std::uint16_t(length << 8 | symbol);
            }
        t.defined = true;
        at += 17 + std::size_t(total);
    }
    return true;
}

} // namespace

void checkJpegStructure(const InputFile& file) {
    const std::uint64_t size = file.size();
    InputStream in(file, 0, size);
    in.skip(2); // the start mark
    // The segments before the picture data, each a mark and (but for the few without) a length.
    const auto endsEarly = [&] {
        file.refuse(QStringLiteral("The file is truncated: it ends after %1, before the JPEG picture data.")
                        .arg(bytes(size)));
    };
    const auto noEndMark = [&] {
        file.refuse(
            QStringLiteral("The file is truncated: its JPEG picture data ends after %1 without the end mark.")
                .arg(bytes(size)));
    };
    // What the walk over the picture data needs: the frame, the Huffman tables, the restart
    // interval. walkable turns false for what it doesn't read (arithmetic coding, lossless and
    // hierarchical frames, data it can't make sense of); such data is only searched for its marks.
    bool walkable = true;
    bool progressive = false;
    bool scanned = false;
    int width = 0, height = 0, restart = 0;
    std::vector<Component> components;
    HuffmanTable dc[4], ac[4];
    int pending = -1; // a mark the walk over picture data stopped at
    for (;;) {
        std::uint64_t at = in.position();
        std::uint8_t kind = 0xFF;
        if (pending >= 0) {
            kind = std::uint8_t(pending);
            at -= 2;
            pending = -1;
        } else {
            const std::uint8_t* first = in.take(1);
            if (first == nullptr)
                scanned ? noEndMark() : endsEarly();
            if (*first != 0xFF)
                file.refuse(QStringLiteral("Its JPEG data has no segment mark at offset %1.").arg(at));
            while (kind == 0xFF) { // fill bytes may stand before a mark
                const std::uint8_t* next = in.take(1);
                if (next == nullptr)
                    scanned ? noEndMark() : endsEarly();
                kind = *next;
            }
        }
        if (kind == 0xD9) {
            if (scanned)
                return;
            file.refuse(QStringLiteral("Its JPEG data ends at offset %1 before any picture data.").arg(at));
        }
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
        const std::size_t n = std::size_t(declared - 2);
        const std::uint8_t* p = in.take(n);
        if (kind == 0xC0 || kind == 0xC1 || kind == 0xC2) {
            progressive = kind == 0xC2;
            if (n < 6 || n < 6 + 3 * std::size_t(p[5])) {
                walkable = false;
            } else {
                height = p[1] << 8 | p[2];
                width = p[3] << 8 | p[4];
                components.clear();
                for (int c = 0; c < p[5]; ++c) {
                    Component k;
                    k.id = p[6 + 3 * c];
                    k.h = p[7 + 3 * c] >> 4;
                    k.v = p[7 + 3 * c] & 15;
                    if (k.h < 1 || k.h > 4 || k.v < 1 || k.v > 4)
                        walkable = false;
                    components.push_back(k);
                }
                if (width == 0 || height == 0 || components.empty())
                    walkable = false;
            }
        } else if (kind >= 0xC3 && kind <= 0xCF && kind != 0xC4 && kind != 0xC8 && kind != 0xCC) {
            walkable = false; // lossless, hierarchical or arithmetic coding
        } else if (kind == 0xC4) {
            walkable = walkable && readHuffmanTables(p, n, dc, ac);
        } else if (kind == 0xDD) {
            if (n >= 2)
                restart = p[0] << 8 | p[1];
        }
        if (kind != 0xDA)
            continue;
        // A scan: its picture data follows, up to the next mark.
        scanned = true;
        ByteReader bytesIn(file, in.position());
        std::vector<const Component*> scan;
        bool walkThis = walkable && !components.empty() && n >= 1 && n >= 1 + 2 * std::size_t(p[0]) + 3;
        int ss = 0, se = 63, ah = 0;
        if (walkThis) {
            const int count = p[0];
            for (int c = 0; c < count && walkThis; ++c) {
                Component* found = nullptr;
                for (Component& k : components)
                    if (k.id == p[1 + 2 * c])
                        found = &k;
                if (found == nullptr) {
                    walkThis = false;
                    break;
                }
                found->dcTable = p[2 + 2 * c] >> 4;
                found->acTable = p[2 + 2 * c] & 15;
                if (found->dcTable > 3 || found->acTable > 3)
                    walkThis = false;
                else
                    scan.push_back(found);
            }
            ss = p[1 + 2 * count];
            se = p[2 + 2 * count];
            ah = p[3 + 2 * count] >> 4;
        }
        int scanKind = 0;
        if (walkThis && progressive)
            scanKind = ss == 0 ? (ah == 0 ? 1 : 2) : (ah == 0 && scan.size() == 1 ? 3 : -1);
        if (walkThis && scanKind >= 0)
            for (const Component* c : scan)
                if ((scanKind != 2 && scanKind != 3 && !dc[c->dcTable].defined) ||
                    ((scanKind == 0 || scanKind == 3) && !ac[c->acTable].defined))
                    walkThis = false;
        if (scanKind < 0 || (scanKind == 3 && (ss > se || se > 63)))
            walkThis = false;
        ScanWalk walk(bytesIn, dc, ac);
        if (walkThis) {
            int hMax = 1, vMax = 1;
            for (const Component& k : components) {
                hMax = std::max(hMax, k.h);
                vMax = std::max(vMax, k.v);
            }
            std::vector<const Component*> blocks;
            std::uint64_t units = 0, perRow = 0;
            int rowHeight = 0;
            if (scan.size() == 1) {
                // One component: its own blocks, row by row.
                const Component* c = scan.front();
                const std::uint64_t w =
                    (std::uint64_t(width) * std::uint64_t(c->h) + std::uint64_t(hMax) - 1) /
                    std::uint64_t(hMax);
                const std::uint64_t h =
                    (std::uint64_t(height) * std::uint64_t(c->v) + std::uint64_t(vMax) - 1) /
                    std::uint64_t(vMax);
                perRow = (w + 7) / 8;
                units = perRow * ((h + 7) / 8);
                rowHeight = 8 * vMax / c->v;
                blocks.push_back(c);
            } else {
                perRow = (std::uint64_t(width) + 8 * std::uint64_t(hMax) - 1) / (8 * std::uint64_t(hMax));
                units = perRow *
                        ((std::uint64_t(height) + 8 * std::uint64_t(vMax) - 1) / (8 * std::uint64_t(vMax)));
                rowHeight = 8 * vMax;
                for (const Component* c : scan)
                    for (int i = 0; i < c->h * c->v; ++i)
                        blocks.push_back(c);
            }
            const ScanWalk::End end = walk.walk(blocks, units, restart, scanKind, ss, se);
            if (end == ScanWalk::End::FileEnd)
                noEndMark();
            if (end == ScanWalk::End::Short) {
                const std::uint64_t rows = std::min<std::uint64_t>(
                    std::uint64_t(height), walk.unitsDone() / perRow * std::uint64_t(rowHeight));
                file.refuse(
                    QStringLiteral("The file is truncated: its JPEG picture data stops after %1 of the %2 "
                                   "rows its header gives.")
                        .arg(rows)
                        .arg(height));
            }
            if (end == ScanWalk::End::Unsure)
                walkable = false;
        }
        pending = walk.nextMark();
        if (pending < 0)
            noEndMark();
        in.skip(bytesIn.position() - in.position()); // just after the mark
    }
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
