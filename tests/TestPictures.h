#pragma once
// Small pictures for tests, written and printed as rows of '#' (ink) and '.' (background), so
// that a failing comparison reads like the picture itself.

#include "matrix/MatrixBitmap.h"

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <string>

namespace testpics {

// A one-bit picture from rows of '#' and '.', all rows as wide as the first.
inline bitloom::MatrixBitmap picture(std::initializer_list<const char*> rows) {
    const int width = int(std::string(*rows.begin()).size());
    bitloom::MatrixBitmap m(width, int(rows.size()));
    int y = 0;
    for (const char* row : rows) {
        for (int x = 0; x < width; ++x)
            m.SetPixel(x, y, row[x] == '#' ? bitloom::kBlack : bitloom::kWhite);
        ++y;
    }
    return m;
}

// A one-bit picture of random ink, the same for the same seed.
inline bitloom::MatrixBitmap randomPicture(int width, int height, quint32 seed) {
    QRandomGenerator random(seed);
    bitloom::MatrixBitmap m(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (random.bounded(2))
                m.SetPixel(x, y, bitloom::kBlack);
    return m;
}

// One character per pixel: '#' black, '.' white, 'o' any other colour, rows joined by '\n'.
inline QString rows(const bitloom::MatrixBitmap& m) {
    QStringList lines;
    for (int y = 0; y < m.Height(); ++y) {
        QString line;
        for (int x = 0; x < m.Width(); ++x) {
            const bitloom::Color c = m.GetPixel(x, y);
            line += c == bitloom::kBlack   ? QLatin1Char('#')
                    : c == bitloom::kWhite ? QLatin1Char('.')
                                           : QLatin1Char('o');
        }
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

// Every pixel as "RRGGBB", rows joined by '\n': for colour pictures.
inline QString colours(const bitloom::MatrixBitmap& m) {
    QStringList lines;
    for (int y = 0; y < m.Height(); ++y) {
        QStringList line;
        for (int x = 0; x < m.Width(); ++x) {
            const bitloom::Color c = m.GetPixel(x, y);
            line << QStringLiteral("%1%2%3")
                        .arg(bitloom::red(c), 2, 16, QLatin1Char('0'))
                        .arg(bitloom::green(c), 2, 16, QLatin1Char('0'))
                        .arg(bitloom::blue(c), 2, 16, QLatin1Char('0'));
        }
        lines << line.join(QLatin1Char(' '));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace testpics
