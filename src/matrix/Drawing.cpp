#include "Drawing.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace bitloom {

namespace {

void plot(MatrixBitmap& matrix, long long x, long long y, bool ink) {
    if (x < 0 || y < 0 || x >= matrix.Width() || y >= matrix.Height())
        return;
    matrix.SetPixel(int(x), int(y), ink ? kBlack : kWhite);
}

inline bool bitAt(const std::uint8_t* row, int x) noexcept {
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

// Whether the eight bytes from p are all b.
inline bool eightBytesAre(const std::uint8_t* p, std::uint8_t b) noexcept {
    std::uint64_t word, pattern;
    std::memcpy(&word, p, 8);
    std::memset(&pattern, b, 8);
    return word == pattern;
}

// The flood fill on a one-bit plane, a byte at a time where whole bytes are alike. `like` is the
// bit value of the area painted.
class PlaneFill {
public:
    PlaneFill(MatrixBitmap& m, bool like)
        : m_(m)
        , like_(like)
        , likeByte_(like ? 0xFF : 0x00)
        , width_(m.Width()) {}

    // The first column from x leftwards (x itself when its left neighbour differs) of the run.
    int runStart(const std::uint8_t* row, int x) const noexcept {
        while (x > 0) {
            if ((x & 7) == 0 && x >= 64 && eightBytesAre(row + (x >> 3) - 8, likeByte_)) {
                x -= 64;
                continue;
            }
            if ((x & 7) == 0 && x >= 8 && row[(x >> 3) - 1] == likeByte_) {
                x -= 8;
                continue;
            }
            if (bitAt(row, x - 1) != like_)
                break;
            --x;
        }
        return x;
    }
    // The last column of the run from x rightwards, no further than last.
    int runEnd(const std::uint8_t* row, int x, int last) const noexcept {
        while (x < last) {
            if (((x + 1) & 7) == 0 && x + 64 <= last && eightBytesAre(row + ((x + 1) >> 3), likeByte_)) {
                x += 64;
                continue;
            }
            if (((x + 1) & 7) == 0 && x + 8 <= last && row[(x + 1) >> 3] == likeByte_) {
                x += 8;
                continue;
            }
            if (bitAt(row, x + 1) != like_)
                break;
            ++x;
        }
        return x;
    }
    // The first column in from..last whose bit is like_, or last + 1.
    int nextLike(const std::uint8_t* row, int from, int last) const noexcept {
        const std::uint8_t unlikeByte = static_cast<std::uint8_t>(~likeByte_);
        int x = from;
        while (x <= last) {
            if ((x & 7) == 0 && x + 63 <= last && eightBytesAre(row + (x >> 3), unlikeByte)) {
                x += 64;
                continue;
            }
            if ((x & 7) == 0 && x + 7 <= last && row[x >> 3] == unlikeByte) {
                x += 8;
                continue;
            }
            if (bitAt(row, x) == like_)
                return x;
            ++x;
        }
        return last + 1;
    }

    QRect run(QPoint seed) {
        int x0 = width_, y0 = m_.Height(), x1 = -1, y1 = -1;
        std::vector<std::pair<int, int>> stack{{seed.x(), seed.y()}};
        while (!stack.empty()) {
            const auto [x, y] = stack.back();
            stack.pop_back();
            std::uint8_t* row = m_.planeRow(y);
            if (bitAt(row, x) != like_)
                continue;
            const int l = runStart(row, x), r = runEnd(row, x, width_ - 1);
            setBits(row, l, r - l + 1, !like_);
            x0 = std::min(x0, l);
            x1 = std::max(x1, r);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
            for (const int ny : {y - 1, y + 1}) {
                if (ny < 0 || ny >= m_.Height())
                    continue;
                const std::uint8_t* next = m_.planeRow(ny);
                for (int cx = nextLike(next, l, r); cx <= r; cx = nextLike(next, runEnd(next, cx, r) + 1, r))
                    stack.emplace_back(cx, ny);
            }
        }
        return y1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
    }

private:
    MatrixBitmap& m_;
    bool like_;
    std::uint8_t likeByte_;
    int width_;
};

// The same on any picture, pixel by pixel: the area of the seed's colour.
QRect fillPixels(MatrixBitmap& m, QPoint seed, bool ink) {
    const Color like = m.GetPixel(seed.x(), seed.y());
    const Color paint = ink ? kBlack : kWhite;
    int x0 = m.Width(), y0 = m.Height(), x1 = -1, y1 = -1;
    std::vector<std::pair<int, int>> stack{{seed.x(), seed.y()}};
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        if (m.GetPixel(x, y) != like)
            continue;
        int l = x, r = x;
        while (l > 0 && m.GetPixel(l - 1, y) == like)
            --l;
        while (r + 1 < m.Width() && m.GetPixel(r + 1, y) == like)
            ++r;
        for (int i = l; i <= r; ++i)
            m.SetPixel(i, y, paint);
        x0 = std::min(x0, l);
        x1 = std::max(x1, r);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
        for (const int ny : {y - 1, y + 1}) {
            if (ny < 0 || ny >= m.Height())
                continue;
            bool inRun = false;
            for (int i = l; i <= r; ++i) {
                const bool same = m.GetPixel(i, ny) == like;
                if (same && !inRun)
                    stack.emplace_back(i, ny);
                inRun = same;
            }
        }
    }
    return y1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

} // namespace

QRect spannedRect(QPoint a, QPoint b) {
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

void drawLine(MatrixBitmap& matrix, QPoint a, QPoint b, bool ink) {
    long long x = a.x(), y = a.y();
    const long long x1 = b.x(), y1 = b.y();
    const long long dx = std::llabs(x1 - x), dy = -std::llabs(y1 - y);
    const int sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
    long long err = dx + dy;
    for (;;) {
        plot(matrix, x, y, ink);
        if (x == x1 && y == y1)
            break;
        const long long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void drawRectangle(MatrixBitmap& matrix, QPoint a, QPoint b, bool filled, bool ink) {
    const QRect r = spannedRect(a, b);
    if (filled) {
        matrix.fillRect(r.x(), r.y(), r.width(), r.height(), ink);
        return;
    }
    matrix.fillRect(r.x(), r.y(), r.width(), 1, ink);
    matrix.fillRect(r.x(), r.bottom(), r.width(), 1, ink);
    matrix.fillRect(r.x(), r.y(), 1, r.height(), ink);
    matrix.fillRect(r.right(), r.y(), 1, r.height(), ink);
}

// The integer ellipse in a rectangle after Alois Zingl's rasterizing of curves: the four
// quadrants stepped together from the widest row, the error kept exact in whole numbers.
void drawEllipse(MatrixBitmap& matrix, QPoint p, QPoint q, bool ink) {
    const QRect r = spannedRect(p, q);
    long long x0 = r.left(), x1 = r.right(), y0 = r.top(), y1 = r.bottom();
    long long a = x1 - x0, b = y1 - y0, b1 = b & 1;
    long long dx = 4 * (1 - a) * b * b, dy = 4 * (b1 + 1) * a * a;
    long long err = dx + dy + b1 * a * a;
    y0 += (b + 1) / 2;
    y1 = y0 - b1;
    a *= 8 * a;
    b1 = 8 * b * b;
    do {
        plot(matrix, x1, y0, ink);
        plot(matrix, x0, y0, ink);
        plot(matrix, x0, y1, ink);
        plot(matrix, x1, y1, ink);
        const long long e2 = 2 * err;
        if (e2 <= dy) {
            ++y0;
            --y1;
            err += dy += a;
        }
        if (e2 >= dx || 2 * err > dy) {
            ++x0;
            --x1;
            err += dx += b1;
        }
    } while (x0 <= x1);
    // A flat ellipse stops early: its tips.
    while (y0 - y1 < b) {
        plot(matrix, x0 - 1, y0, ink);
        plot(matrix, x1 + 1, y0++, ink);
        plot(matrix, x0 - 1, y1, ink);
        plot(matrix, x1 + 1, y1--, ink);
    }
}

QRect floodFill(MatrixBitmap& matrix, QPoint seed, bool ink) {
    if (seed.x() < 0 || seed.y() < 0 || seed.x() >= matrix.Width() || seed.y() >= matrix.Height())
        return QRect();
    if (matrix.isPlane() && matrix.pixelFormat() == PixelFormat::pf1bit) {
        if (bitAt(matrix.planeRow(seed.y()), seed.x()) == ink)
            return QRect();
        return PlaneFill(matrix, !ink).run(seed);
    }
    if (matrix.GetPixel(seed.x(), seed.y()) == (ink ? kBlack : kWhite))
        return QRect();
    return fillPixels(matrix, seed, ink);
}

QPoint constrainLine(QPoint a, QPoint b) {
    const long long dx = b.x() - a.x(), dy = b.y() - a.y();
    const long long adx = std::llabs(dx), ady = std::llabs(dy);
    // tan 22.5 degrees is 0.4142: below it the line lies flat, above its reciprocal upright.
    if (ady * 10000 <= adx * 4142)
        return QPoint(b.x(), a.y());
    if (adx * 10000 <= ady * 4142)
        return QPoint(a.x(), b.y());
    const long long d = std::max(adx, ady);
    return QPoint(int(a.x() + (dx < 0 ? -d : d)), int(a.y() + (dy < 0 ? -d : d)));
}

QPoint constrainSquare(QPoint a, QPoint b) {
    const long long dx = b.x() - a.x(), dy = b.y() - a.y();
    const long long d = std::max(std::llabs(dx), std::llabs(dy));
    return QPoint(int(a.x() + (dx < 0 ? -d : d)), int(a.y() + (dy < 0 ? -d : d)));
}

} // namespace bitloom
