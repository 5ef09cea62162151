// Text rendering into the matrix: the canvas font and its measurements, TextOut with clipping,
// and the whole rendering with its size, offset and mirroring settings.

#include "TableRow.h"
#include "TestPictures.h"
#include "base/Errors.h"
#include "matrix/MatrixBitmap.h"
#include "matrix/text/Canvas.h"
#include "matrix/text/Fonts.h"
#include "matrix/text/LineMetrics.h"
#include "matrix/text/Marquee.h"
#include "matrix/text/TextRender.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace bitloom;

namespace {

// The exact glyph shapes belong to Tahoma; on a machine without it those checks are skipped,
// loudly, and everything that holds for any face still runs.
#define REQUIRE_TAHOMA()                                                                                     \
    do {                                                                                                     \
        if (!defaultTypefaceIsTahoma())                                                                      \
            QSKIP(qPrintable(QStringLiteral("Tahoma is neither installed nor in /usr/share/wine/fonts; "     \
                                            "the stand-in face \"%1\" has other glyphs")                     \
                                 .arg(ensureDefaultTypeface())));                                            \
    } while (false)

// The slow, obvious twin of TextOut: rasterize the text onto a white image of the whole
// picture and take every dark pixel as ink.
MatrixBitmap fullPictureRendering(const Canvas& canvas, int width, int height, int x, int y,
                                  const QString& text) {
    // The image spans the whole picture, so glyph parts outside the text's own box fall on it or
    // off its edges exactly as Qt clips them. Nothing here depends on how TextOut limits its
    // drawing area.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    // paintText takes a baseline point, so the top of the line box is moved down by the ascent;
    // with Tahoma at 10 pt, y = 0 puts the baseline on row 13. Font and bold stroke both come from
    // the canvas, so both renderings use the same face and the same thickening.
    paintText(image, QPoint(x, y + canvas.Ascent()), canvas.qfont(), canvas.boldStroke(), text);
    MatrixBitmap m(width, height);
    // A pixel with a grey level under 128 becomes ink. Lighter pixels, including pale anti-aliased
    // edges, stay as the blank bitmap holds them.
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px)
            if (qGray(image.pixel(px, py)) < 128)
                m.SetPixel(px, py, kBlack);
    return m;
}

// The first and last column (across) or row of ink of the text drawn with its line box at
// `other` on the other axis, relative to the text's offset, found in a full-picture rendering of
// everything the text may touch; {0, -1} for none.
QPair<int, int> inkSpan(const Canvas& canvas, const QString& text, bool across, int side, int other) {
    // inkExtent is the rectangle the text may put ink in, relative to its offset. Its left or top
    // can be negative when glyphs overhang the line box.
    const QRect extent = canvas.inkExtent(text);
    const int length = across ? extent.width() : extent.height();
    // The image is the extent's length on the measured axis and `side` on the other. It is drawn
    // at -start so that the extent's first column or row lands on pixel 0; an extent with left −2
    // and width 30 gives a 30 x side image with the text at x = 2.
    const int start = across ? extent.left() : extent.top();
    const MatrixBitmap m = across ? fullPictureRendering(canvas, length, side, -start, other, text)
                                  : fullPictureRendering(canvas, side, length, other, -start, text);
    // first starts past the end and last before the start, so a picture without ink leaves last at
    // −1, which the return turns into the empty span {0, -1}.
    int first = length, last = -1;
    for (int y = 0; y < m.Height(); ++y)
        for (int x = 0; x < m.Width(); ++x)
            if (m.GetPixel(x, y) == kBlack) {
                // Only the coordinate on the measured axis is kept. The other coordinate just
                // decides which pixels are searched.
                first = std::min(first, across ? x : y);
                last = std::max(last, across ? x : y);
            }
    // Adding start back turns image positions into positions relative to the text's offset, the
    // frame that marqueeOffsets takes its ink limits in.
    return last < 0 ? QPair<int, int>(0, -1) : QPair<int, int>(start + first, start + last);
}

// Pixel (x, y) takes the old pixel at map(x, y).
template <typename Map> MatrixBitmap remapped(const MatrixBitmap& source, Map map) {
    // The map goes from destination to source: a mirror is its own map, and a shift by d reads
    // pixel (x, y) from (x, y) − d.
    MatrixBitmap m(source.Width(), source.Height());
    for (int y = 0; y < m.Height(); ++y)
        for (int x = 0; x < m.Width(); ++x) {
            const QPoint from = map(x, y);
            // Any non-black colour becomes kWhite, so one-bit and colour sources both come out as
            // plain ink on background.
            m.SetPixel(x, y, source.GetPixel(from.x(), from.y()) == kBlack ? kBlack : kWhite);
        }
    return m;
}

// Counts the ink pixels in rows fromRow up to but not including toRow, with the range clipped to
// the bitmap. A range wholly outside gives 0.
int inkInRows(const MatrixBitmap& m, int fromRow, int toRow) {
    int ink = 0;
    for (int y = std::max(fromRow, 0); y < std::min(toRow, m.Height()); ++y)
        for (int x = 0; x < m.Width(); ++x)
            ink += m.GetPixel(x, y) == kBlack;
    return ink;
}

// One case of tests/data/regular-glyphs.txt.
struct GlyphFixture {
    int points = 0;
    int style = 0;
    QString text;
    QString rows;
};

// Blocks are separated by blank lines. A block's first line is a header and its other lines are
// its picture. qFatal stops the whole run if the file cannot be opened, because without it the
// data function has no rows.
QList<GlyphFixture> readGlyphFixtures() {
    QFile file(QStringLiteral(BITLOOM_TEST_DATA "/regular-glyphs.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("Cannot read %s", qPrintable(file.fileName()));
    QList<GlyphFixture> fixtures;
    QStringList picture;
    // Attaches the rows gathered so far to the latest header, then clears them. Rows gathered
    // before any header are dropped.
    const auto finish = [&] {
        if (!fixtures.isEmpty() && !picture.isEmpty())
            fixtures.last().rows = picture.join(QLatin1Char('\n'));
        picture.clear();
    };
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // '#' lines are skipped only before the first header. After that a line starting with '#'
        // is a picture row that begins with ink.
        if (line.startsWith(QLatin1Char('#')) && fixtures.isEmpty())
            continue; // the file's own comment
        if (line.isEmpty()) {
            finish();
        } else if (line.front().isDigit()) {
            const QStringList head = line.split(QLatin1Char(' '));
            // The header is split on single spaces: the first field is the size, the second the
            // style bits, and the rest is rejoined so that spaces in the text survive. "10 0 Hello
            // world" gives 10, 0 and "Hello world".
            fixtures.append({head[0].toInt(), head[1].toInt(), head.mid(2).join(QLatin1Char(' ')), {}});
        } else {
            picture << line;
        }
    }
    // The last block need not end with a blank line, so the rows still held are attached here.
    finish();
    return fixtures;
}

// The text in the fixtures' frame: baseline on row ppem + 3, the text from x = 2.
MatrixBitmap onBaseline(int points, int style, const QString& text) {
    // A default bitmap serves only for measuring. The font is set on its canvas first so that
    // TextWidth and Ascent fit the size and style before the real bitmap is sized.
    MatrixBitmap probe;
    Canvas measure(probe);
    measure.Font.Size = points;
    measure.Font.Style = style;
    // Pixels per em at the canvas's default resolution, the same height the canvas font gets.
    const int ppem = characterHeight(points);
    // Two pixels are left before the text and four after its advance, and rows are ppem × 3 / 2 +
    // 6. At 10 pt (13 px per em) that is 19 + 6 = 25 rows, with the baseline on row 16.
    MatrixBitmap m(measure.TextWidth(text) + 6, ppem * 3 / 2 + 6);
    Canvas canvas(m);
    canvas.Font = measure.Font;
    // TextOut takes the top of the line box, so subtracting the ascent puts the baseline on row
    // ppem + 3 whatever the face's ascent.
    canvas.TextOut(2, ppem + 3 - canvas.Ascent(), text);
    return m;
}

// Spreads the style bits over bold, italic and underline, and sets autoSize so that renderText
// sizes the matrix from the text instead of matrixWidth and matrixHeight.
TextRenderSettings autoSized(const QString& text, int points, int style) {
    TextRenderSettings s;
    s.text = text;
    s.fontSize = points;
    s.bold = style & fsBold;
    s.italic = style & fsItalic;
    s.underline = style & fsUnderline;
    s.autoSize = true;
    return s;
}

} // namespace

// Each private slot is one test function. A slot with a _data twin runs once per row, and
// TABLE_ROW wraps the body of many of them.
class TextRenderTest : public QObject {
    Q_OBJECT

private slots:
    // Logs the face ensureDefaultTypeface picked, so a run without Tahoma shows why the
    // exact-glyph tests were skipped.
    void initTestCase() {
        qInfo("Default typeface on this machine: %s", qPrintable(ensureDefaultTypeface()));
    }

    // The typeface list: each family once by its name, foundry tags gone, Tahoma first where it is
    // in the database's list.
    void typefaceFamilies_data() {
        // Each row pairs a raw database list with the list the user should be offered.
        QTest::addColumn<QStringList>("database");
        QTest::addColumn<QStringList>("offered");
        // Splits on '|', so a row's whole list fits in one string even though the names contain
        // spaces and brackets.
        const auto names = [](const char* list) { return QString::fromUtf8(list).split(QLatin1Char('|')); };
        // Tagged entries lose their trailing " [foundry]". Families that then coincide appear
        // once, where their first entry stood.
        QTest::newRow("foundries of one family")
            << names("Bitstream Charter|C059 [UKWN]|C059 [urw]|DejaVu Sans")
            << names("Bitstream Charter|C059|DejaVu Sans");
        QTest::newRow("tagged and untagged")
            << names("Nimbus Sans|Nimbus Sans [UKWN]|Nimbus Sans [urw]|Nimbus Sans Narrow [urw]")
            << names("Nimbus Sans|Nimbus Sans Narrow");
        // Tahoma moves to the front even though Arial comes first in the database.
        QTest::newRow("Tahoma first")
            << names("Arial|Tahoma [Wine]|Verdana") << names("Tahoma|Arial|Verdana");
        QTest::newRow("no Tahoma") << names("Arial|Verdana") << names("Arial|Verdana");
        // Only a trailing bracketed tag is removed. Brackets inside the name stay, so both entries
        // collapse into one family.
        QTest::newRow("brackets inside a name")
            << names("Odd [Name] Sans|Odd [Name] Sans [f]") << names("Odd [Name] Sans");
        // Duplicates are found ignoring case, and the spelling of the first entry is the one
        // offered.
        QTest::newRow("letter case") << names("Foo [a]|foo [b]") << names("Foo");
    }
    void typefaceFamilies() {
        QFETCH(QStringList, database);
        QFETCH(QStringList, offered);
        QCOMPARE(bitloom::typefaceFamilies(database), offered);
    }
    // A name is looked up with or without a foundry tag, letter case ignored; a tag must be one the
    // database names.
    void typefaceListed_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("listed");
        // C059 appears in the database only with tags, yet the bare family name counts as listed.
        QTest::newRow("family of several foundries") << QStringLiteral("C059") << true;
        QTest::newRow("small letters") << QStringLiteral("c059") << true;
        QTest::newRow("with its tag") << QStringLiteral("C059 [urw]") << true;
        QTest::newRow("tag in capitals") << QStringLiteral("c059 [URW]") << true;
        // A tag has to be one of the family's own tags in the database; a made-up foundry is not
        // accepted.
        QTest::newRow("a foundry not in the list") << QStringLiteral("C059 [abc]") << false;
        QTest::newRow("family of one foundry") << QStringLiteral("dejavu sans") << true;
        // DejaVu Sans is listed untagged, so any tag on it names an entry that does not exist.
        QTest::newRow("a tag on a family listed without one") << QStringLiteral("DejaVu Sans [x]") << false;
        // Matching is on the whole name, never on a prefix.
        QTest::newRow("part of a name") << QStringLiteral("C05") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("unknown") << QStringLiteral("No Such Face") << false;
    }
    void typefaceListed() {
        QFETCH(QString, name);
        QFETCH(bool, listed);
        // The same small database serves every row: one family under two foundry tags and one
        // family without a tag.
        const QStringList database{QStringLiteral("C059 [UKWN]"), QStringLiteral("C059 [urw]"),
                                   QStringLiteral("DejaVu Sans")};
        QCOMPARE(bitloom::typefaceListed(name, database), listed);
    }
    // The installed list: no tag, no family twice, and each renders by its name.
    void installedTypefaceFamilies() {
        // Runs against the real font database of the machine, so it holds for whatever fonts are
        // installed.
        const QStringList families = bitloom::typefaceFamilies();
        QVERIFY(!families.isEmpty());
        for (const QString& family : families) {
            // familyWithoutFoundry must leave each offered name unchanged, so no foundry tag
            // survives in the list.
            QVERIFY2(familyWithoutFoundry(family) == family, qPrintable(family));
            QCOMPARE(families.count(family), 1);
            // Each offered family must be usable as a face name by itself.
            QVERIFY2(typefaceAvailable(family), qPrintable(family));
        }
        // Every raw, non-private database entry, tag included, must also be accepted as a face
        // name.
        for (const QString& entry : QFontDatabase::families())
            if (!QFontDatabase::isPrivateFamily(entry))
                QVERIFY2(typefaceAvailable(entry), qPrintable(entry));
        // Tahoma's place at the front can be checked only where Tahoma is the face in use.
        if (defaultTypefaceIsTahoma())
            QCOMPARE(families.front(), QStringLiteral("Tahoma"));
    }

    // Pixels are points × ppi / 72, rounded with halves going up, and never below 1. 10 pt at 96
    // is 13.33 → 13; 10 pt at 120 is 16.67 → 17; 3 pt at 60 is exactly 2.5 → 3; 0 pt gives 0,
    // raised to 1.
    void characterHeightFromPoints_data() {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("ppi");
        QTest::addColumn<int>("pixels");
        QTest::newRow("10 pt at 96") << 10 << 96 << 13;
        QTest::newRow("12 pt at 96") << 12 << 96 << 16;
        QTest::newRow("1 pt at 96") << 1 << 96 << 1;
        QTest::newRow("100 pt at 96") << 100 << 96 << 133;
        QTest::newRow("10 pt at 120") << 10 << 120 << 17;
        QTest::newRow("half rounds up: 3 pt at 60 = 2.5") << 3 << 60 << 3;
        QTest::newRow("half rounds up: 15 pt at 60 = 12.5") << 15 << 60 << 13;
        QTest::newRow("never below one pixel") << 0 << 96 << 1;
    }
    void characterHeightFromPoints() {
        QFETCH(int, points);
        QFETCH(int, ppi);
        QFETCH(int, pixels);
        // The free function and the Canvas must agree. A canvas built with the same ppi must give
        // its QFont exactly that pixel size, so drawing and measuring use the height checked here.
        TABLE_ROW({
            QCOMPARE(characterHeight(points, ppi), pixels);
            MatrixBitmap m;
            Canvas canvas(m, ppi);
            canvas.Font.Size = points;
            QCOMPARE(canvas.qfont().pixelSize(), pixels);
        });
    }

    // The picture the program starts with: "Test" in Tahoma 10 pt, line box at (0, 0).
    void defaultStartState() {
        REQUIRE_TAHOMA();
        // The 32 x 16 bitmap has the default settings' size, so the result must report that size
        // unchanged.
        MatrixBitmap m(32, 16);
        Canvas canvas(m);
        // Settings left at their defaults give the picture the program starts with.
        const TextRenderResult size = renderText(canvas, TextRenderSettings());
        QCOMPARE(size.width, 32);
        QCOMPARE(size.height, 16);
        QCOMPARE(canvas.qfont().pixelSize(), 13);
        // Tahoma's Windows line: usWinAscent 2049 and usWinDescent 423 of 2048 units per em.
        QCOMPARE(canvas.Ascent(), 13);
        // The line height is ascent plus descent, 13 + 3 = 16, exactly the matrix height.
        QCOMPARE(canvas.TextHeight(QStringLiteral("Test")), 13 + 3);
        // No kerning: the plain sum of T 8, e 7, s 6, t 4 (Qt's kerned width would be 23).
        QCOMPARE(canvas.TextWidth(QStringLiteral("Test")), 25);
        // Adding up single-character widths gives the same 25, so widths add per character with no
        // adjustment between pairs.
        int sum = 0;
        for (QChar c : QStringLiteral("Test"))
            sum += canvas.TextWidth(QString(c));
        QCOMPARE(sum, 25);

        // The baseline 13 rows down, so the line's 16 rows fill the matrix.
        QCOMPARE(m.pixelFormat(), PixelFormat::pf1bit);
        // The four blank rows above the text are the part of the ascent over the capitals. The
        // three below are the descent, empty because "Test" has no descenders.
        const MatrixBitmap expected = testpics::picture({
            "................................",
            "................................",
            "................................",
            "................................",
            "#######...............#.........",
            "...#..................#.........",
            "...#.....####...###..####.......",
            "...#....#....#.#...#..#.........",
            "...#....#....#.#......#.........",
            "...#....######..###...#.........",
            "...#....#..........#..#.........",
            "...#....#....#.#...#..#.........",
            "...#.....####...###....##.......",
            "................................",
            "................................",
            "................................",
        });
        // Comparing row strings instead of bitmaps makes a failure print both pictures.
        QCOMPARE(testpics::rows(m), testpics::rows(expected));
    }

    // Auto size takes the whole line: "Test" at the start size fills 25 x 16, and accents
    // above capitals stay inside the matrix.
    void autoSizeHoldsTheWholeLine_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("size");
        // 25 is the plain advance sum from defaultStartState, and 16 is the line height.
        QTest::newRow("start text") << QStringLiteral("Test") << QSize(25, 16);
        // Accents over capitals rise above the capital height, yet the height stays 16 rows, so
        // the ascent alone must hold them.
        QTest::newRow("accented capitals") << QStringLiteral("\u00C9\u00C5\u00C2") << QSize(23, 16);
    }
    void autoSizeHoldsTheWholeLine() {
        // Ink is counted in the auto-sized matrix and again with 10 pixels of room on every side.
        // Equal counts mean no glyph pixel fell outside the auto size.
        TABLE_ROW({
            REQUIRE_TAHOMA();
            QFETCH(QString, text);
            QFETCH(QSize, size);
            MatrixBitmap m;
            Canvas canvas(m);
            const TextRenderResult result = renderText(canvas, autoSized(text, 10, 0));
            QCOMPARE(QSize(result.width, result.height), size);
            // Nothing is cut: the same ink as the text drawn with room all round.
            MatrixBitmap roomy(size.width() + 20, size.height() + 20);
            Canvas roomyCanvas(roomy);
            roomyCanvas.Font = canvas.Font;
            roomyCanvas.TextOut(10, 10, text);
            QCOMPARE(m.planeBitCount(), roomy.planeBitCount());
        });
    }

    // The line of the real Tahoma at a few sizes: each of usWinAscent 2049 and usWinDescent 423
    // (2048 units per em) scaled and rounded to the nearest pixel.
    void tahomaLineMetrics_data() {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("ascent");
        QTest::addColumn<int>("descent");
        // 423 × 11 / 2048 = 2.27 → 2, and 2049 × 11 / 2048 = 11.005 → 11.
        QTest::newRow("8 pt, 11 px") << 8 << 11 << 2;        // 2.27
        QTest::newRow("10 pt, 13 px") << 10 << 13 << 3;      // 13.01, 2.69
        QTest::newRow("12 pt, 16 px") << 12 << 16 << 3;      // 3.30
        QTest::newRow("36 pt, 48 px") << 36 << 48 << 10;     // 9.91
        QTest::newRow("100 pt, 133 px") << 100 << 133 << 27; // 133.06, 27.47
    }
    void tahomaLineMetrics() {
        TABLE_ROW({
            REQUIRE_TAHOMA();
            QFETCH(int, points);
            QFETCH(int, ascent);
            QFETCH(int, descent);
            MatrixBitmap m;
            Canvas canvas(m);
            canvas.Font.Size = points;
            for (int style : {0, int(fsBold), int(fsItalic | fsUnderline)}) {
                // Bold, italic and underline never change the line: every style must give the same
                // ascent and descent.
                canvas.Font.Style = style;
                QCOMPARE(canvas.Ascent(), ascent);
                QCOMPARE(canvas.TextHeight(QStringLiteral("Any")), ascent + descent);
                // lineMetrics on the bare QFont must match what the canvas reports, so both paths
                // read the same table rule.
                QCOMPARE(lineMetrics(canvas.qfont()), (LineMetrics{ascent, descent}));
            }
        });
    }

    // The rule itself, on tables made up for it.
    void windowsLineMetricsFromTables_data() {
        // Table bytes are built by hand, so the rule can be tried on values no installed face has.
        QTest::addColumn<int>("unitsPerEm");
        QTest::addColumn<int>("hheaAscender");
        QTest::addColumn<int>("hheaDescender");
        QTest::addColumn<int>("os2Size");
        QTest::addColumn<int>("winAscent");
        QTest::addColumn<int>("winDescent");
        QTest::addColumn<int>("pixelsPerEm");
        QTest::addColumn<int>("ascent"); // -1: no line from the tables
        QTest::addColumn<int>("descent");
        // The line comes from the Windows fields: 2049 × 13 / 2048 = 13.006 → 13 and 423 × 13 /
        // 2048 = 2.685 → 3. The hhea ascender would give 1566 × 13 / 2048 = 9.94 → 10.
        QTest::newRow("Windows metrics, not hhea")
            << 2048 << 1566 << -423 << 96 << 2049 << 423 << 13 << 13 << 3;
        // 13.006 is rounded to 13, not raised to 14, and a zero descent is kept.
        QTest::newRow("rounded, not raised: 13.01") << 2048 << 0 << 0 << 78 << 2049 << 0 << 13 << 13 << 0;
        // 750 × 2 / 1000 = 1.5 → 2, and 250 × 2 / 1000 = 0.5 → 1.
        QTest::newRow("half rounds up") << 1000 << 0 << 0 << 78 << 750 << 250 << 2 << 2 << 1;
        // 1.498 → 1 and 0.498 → 0.
        QTest::newRow("below half rounds down") << 1000 << 0 << 0 << 78 << 749 << 249 << 2 << 1 << 0;
        // With both Windows fields zero the rule falls back to hhea: 800 × 20 / 1000 = 16, and the
        // descender −200 gives a descent of 4.
        QTest::newRow("both zero: hhea") << 1000 << 800 << -200 << 96 << 0 << 0 << 20 << 16 << 4;
        // 68 bytes end before byte 74, so the Windows fields written there are cut off and hhea is
        // used.
        QTest::newRow("short OS/2 without them: hhea")
            << 1000 << 800 << -200 << 68 << 900 << 300 << 20 << 16 << 4;
        QTest::newRow("no OS/2: hhea") << 1000 << 800 << -200 << 0 << 0 << 0 << 20 << 16 << 4;
        // Neither OS/2 nor hhea is present, so there is nothing to take the line from.
        QTest::newRow("no OS/2, no hhea") << 1000 << -1 << -1 << 0 << 0 << 0 << 20 << -1 << -1;
        // Units per em of 0, or no head table at all (−1 leaves it empty), give no scale and so no
        // result.
        QTest::newRow("no units per em") << 0 << 800 << -200 << 96 << 900 << 300 << 20 << -1 << -1;
        QTest::newRow("no head") << -1 << 800 << -200 << 96 << 900 << 300 << 20 << -1 << -1;
        // 100 × 5 / 2048 = 0.24 rounds to 0 for both fields, a line of no height, which is
        // refused.
        QTest::newRow("a line under a pixel") << 2048 << 0 << 0 << 78 << 100 << 100 << 5 << -1 << -1;
        // Zero pixels per em would give a zero line, so no result.
        QTest::newRow("no pixels per em") << 2048 << 0 << 0 << 78 << 2049 << 423 << 0 << -1 << -1;
        // 65535 × 32767 = 2147385345, just under 2^31, and dividing by 16 gives 134211584.06 →
        // 134211584. The extremes must come out exact.
        QTest::newRow("large values")
            << 16 << 0 << 0 << 78 << 65535 << 65535 << 32767 << 134211584 << 134211584;
    }
    void windowsLineMetricsFromTables() {
        QFETCH(int, unitsPerEm);
        QFETCH(int, hheaAscender);
        QFETCH(int, hheaDescender);
        QFETCH(int, os2Size);
        QFETCH(int, winAscent);
        QFETCH(int, winDescent);
        QFETCH(int, pixelsPerEm);
        QFETCH(int, ascent);
        QFETCH(int, descent);
        TABLE_ROW({
            const auto put16 = [](QByteArray& table, int at, int value) {
                // Writes a big-endian 16-bit value, the byte order of OpenType tables. A negative
                // value such as −200 is stored as its two's-complement low 16 bits.
                table[at] = char((value >> 8) & 0xFF);
                table[at + 1] = char(value & 0xFF);
            };
            QByteArray head, hhea, os2;
            if (unitsPerEm >= 0) {
                // A 54-byte head table with units per em at byte 18 and every other field zero.
                head = QByteArray(54, '\0');
                put16(head, 18, unitsPerEm);
            }
            if (hheaAscender != -1 || hheaDescender != -1) {
                // A 36-byte hhea with the ascender at byte 4 and the descender at byte 6. The pair
                // −1, −1 in the columns leaves the table out.
                hhea = QByteArray(36, '\0');
                put16(hhea, 4, hheaAscender);
                put16(hhea, 6, hheaDescender);
            }
            if (os2Size > 0) {
                // OS/2 is built at 96 bytes with usWinAscent at 74 and usWinDescent at 76, then
                // cut to os2Size. 78 keeps both fields; 68 drops them.
                os2 = QByteArray(96, '\0');
                put16(os2, 74, winAscent);
                put16(os2, 76, winDescent);
                os2.truncate(os2Size);
            }
            const std::optional<LineMetrics> line = windowsLineMetrics(head, hhea, os2, pixelsPerEm);
            if (ascent < 0) {
                QVERIFY(!line);
            } else {
                QVERIFY(line);
                QCOMPARE(*line, (LineMetrics{ascent, descent}));
            }
        });
    }

    // The regular face's glyphs stay exactly as they were recorded, whatever happens to the
    // line metrics and to bold.
    void regularGlyphsStayAsRecorded_data() {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // One row per fixture, named by its size and style.
        for (const GlyphFixture& f : readGlyphFixtures())
            QTest::addRow("%d pt, style %d", f.points, f.style) << f.points << f.style << f.text << f.rows;
    }
    void regularGlyphsStayAsRecorded() {
        TABLE_ROW({
            REQUIRE_TAHOMA();
            QFETCH(int, points);
            QFETCH(int, style);
            QFETCH(QString, text);
            QFETCH(QString, expected);
            QCOMPARE(testpics::rows(onBaseline(points, style, text)), expected);
        });
    }

    // Only measures on a default canvas; nothing is drawn.
    void emptyTextMeasures() {
        MatrixBitmap m;
        Canvas canvas(m);
        QCOMPARE(canvas.TextWidth(QString()), 0);
        // The line height, whatever the characters: also for no characters.
        QCOMPARE(canvas.TextHeight(QString()), canvas.TextHeight(QStringLiteral("Test")));
        // Empty text still has a line of positive height, so an auto-sized empty text gets a
        // non-empty matrix.
        QVERIFY(canvas.TextHeight(QString()) > 0);
    }

    // Drawing only the text's own area, then copying its ink, gives exactly what drawing on the
    // whole picture gives: nothing of an overhang, an underline or a clipped edge is lost.
    void textOutMatchesFullPictureRendering_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("points");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QSize>("size");
        QTest::newRow("plain") << QStringLiteral("Test") << 0 << 10 << QPoint(0, 0) << QSize(32, 16);
        // Italic f, j and W lean past their advance boxes, and j and y hang below the baseline, so
        // ink falls outside the plain line box.
        QTest::newRow("italic overhang")
            << QStringLiteral("fjWy") << int(fsItalic) << 20 << QPoint(3, 2) << QSize(60, 40);
        // An accent above, descenders, a space, an underline and a bar at 30 pt, with all three
        // style bits at once.
        QTest::newRow("bold italic underline")
            << QStringLiteral("\u00C1g jf|") << int(fsBold | fsItalic | fsUnderline) << 30 << QPoint(5, 0)
            << QSize(120, 60);
        // Negative offsets cut off the first columns and rows of the text, underline included.
        QTest::newRow("cut at top left")
            << QStringLiteral("Test") << int(fsUnderline) << 10 << QPoint(-3, -4) << QSize(32, 16);
        // The text runs off the right and bottom edges of a small picture.
        QTest::newRow("cut at bottom right") << QStringLiteral("Wide text") << int(fsItalic | fsUnderline)
                                             << 24 << QPoint(20, 10) << QSize(40, 20);
        // Only one pixel of a 100 pt bold glyph drawn far up and to the left can land in the
        // picture.
        QTest::newRow("one pixel picture")
            << QStringLiteral("#") << int(fsBold) << 100 << QPoint(-20, -40) << QSize(1, 1);
    }
    // TextOut draws only the text's own area and copies its ink. fullPictureRendering draws the
    // whole picture, and the two must match pixel for pixel, all clipping included.
    void textOutMatchesFullPictureRendering() {
        QFETCH(QString, text);
        QFETCH(int, style);
        QFETCH(int, points);
        QFETCH(QPoint, at);
        QFETCH(QSize, size);
        TABLE_ROW({
            MatrixBitmap m(size.width(), size.height());
            Canvas canvas(m);
            canvas.Font.Size = points;
            canvas.Font.Style = style;
            canvas.TextOut(at.x(), at.y(), text);
            const MatrixBitmap expected =
                fullPictureRendering(canvas, size.width(), size.height(), at.x(), at.y(), text);
            QCOMPARE(testpics::rows(m), testpics::rows(expected));
            QCOMPARE(m.pixelFormat(), PixelFormat::pf1bit);
        });
    }

    // ±500 is still accepted (±501 is refused below) and moves the default text wholly out of the
    // 32 x 16 matrix on each side.
    void offsetsFarOutLeaveBackground_data() {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::newRow("x -500") << -500 << 0;
        QTest::newRow("x 500") << 500 << 0;
        QTest::newRow("y -500") << 0 << -500;
        QTest::newRow("y 500") << 0 << 500;
    }
    // Out-of-sight text, even underlined, must leave the matrix at its size and completely blank.
    void offsetsFarOutLeaveBackground() {
        QFETCH(int, x);
        QFETCH(int, y);
        TABLE_ROW({
            MatrixBitmap m(32, 16);
            Canvas canvas(m);
            TextRenderSettings s;
            s.offsetX = x;
            s.offsetY = y;
            s.underline = true;
            const TextRenderResult size = renderText(canvas, s);
            QCOMPARE(size.width, 32);
            QCOMPARE(size.height, 16);
            QCOMPARE(m.Width(), 32);
            QCOMPARE(m.planeBitCount(), 0u);
        });
    }

    // An offset moves the whole picture of the text; what leaves the matrix is cut off.
    void offsetMovesText_data() {
        QTest::addColumn<QPoint>("offset");
        QTest::newRow("right and down") << QPoint(5, 3);
        QTest::newRow("left and up") << QPoint(-4, -2);
        // Most of the text lies left of column 0, and only its end can remain.
        QTest::newRow("mostly out on the left") << QPoint(-30, 0);
    }
    // Renders once at offset 0 and once moved, then shifts the first picture by the offset. The
    // comparison needs pixels read from outside atOrigin to count as background.
    void offsetMovesText() {
        QFETCH(QPoint, offset);
        TABLE_ROW({
            MatrixBitmap atOrigin(48, 24);
            Canvas originCanvas(atOrigin);
            TextRenderSettings s;
            s.matrixWidth = 48;
            s.matrixHeight = 24;
            s.fontSize = 12;
            renderText(originCanvas, s);

            MatrixBitmap moved(48, 24);
            Canvas movedCanvas(moved);
            s.offsetX = offset.x();
            s.offsetY = offset.y();
            renderText(movedCanvas, s);
            const MatrixBitmap expected =
                remapped(atOrigin, [&](int x, int y) { return QPoint(x, y) - offset; });
            QCOMPARE(testpics::rows(moved), testpics::rows(expected));
        });
    }

    void flips_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("autoSize");
        // Fixed size keeps the default matrix. Auto size sizes it from the text, so the mirrors
        // also work on a picture sized by the rendering.
        QTest::newRow("default text, fixed size") << QStringLiteral("Test") << 0 << false;
        QTest::newRow("italic underline, auto size")
            << QStringLiteral("Rq7") << int(fsItalic | fsUnderline) << true;
    }
    // Renders the plain picture, then each mirror state in turn on the same canvas. Each result
    // must equal the plain one remapped: horizontal reads (w−1−x, y), both read (w−1−x, h−1−y),
    // vertical reads (x, h−1−y). Rendering over the previous result also checks that nothing of it
    // stays.
    void flips() {
        QFETCH(QString, text);
        QFETCH(int, style);
        QFETCH(bool, autoSize);
        TABLE_ROW({
            TextRenderSettings s = autoSized(text, 14, style);
            s.autoSize = autoSize;
            MatrixBitmap m;
            Canvas canvas(m);
            renderText(canvas, s);
            const MatrixBitmap plain = m;
            const int w = plain.Width(), h = plain.Height();
            QVERIFY(plain.planeBitCount() > 0);

            s.flipHorizontal = true;
            renderText(canvas, s);
            QCOMPARE(testpics::rows(m),
                     testpics::rows(remapped(plain, [&](int x, int y) { return QPoint(w - 1 - x, y); })));
            s.flipVertical = true;
            renderText(canvas, s);
            QCOMPARE(testpics::rows(m), testpics::rows(remapped(plain, [&](int x, int y) {
                         // Both mirrors together equal a half-turn of the plain picture.
                         return QPoint(w - 1 - x, h - 1 - y);
                     })));
            s.flipHorizontal = false;
            renderText(canvas, s);
            QCOMPARE(testpics::rows(m),
                     testpics::rows(remapped(plain, [&](int x, int y) { return QPoint(x, h - 1 - y); })));
        });
    }

    void autoSizeIsTextExtent_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("style");
        QTest::addColumn<QPoint>("offset");
        QTest::newRow("default") << QStringLiteral("Test") << 10 << 0 << QPoint();
        QTest::newRow("bold") << QStringLiteral("Test") << 10 << int(fsBold) << QPoint();
        QTest::newRow("italic underline, large")
            << QStringLiteral("Hello, world!") << 36 << int(fsItalic | fsUnderline) << QPoint();
        QTest::newRow("offset does not change the size")
            << QStringLiteral("Hello") << 18 << 0 << QPoint(-7, 9);
        // At 1 pt the em is one pixel. The width still goes through clampMatrixSide, which raises
        // anything below 1 to 1.
        QTest::newRow("1 pt, narrower than a pixel") << QStringLiteral("i") << 1 << 0 << QPoint();
        QTest::newRow("100 pt, all styles")
            << QStringLiteral("W") << 100 << int(fsBold | fsItalic | fsUnderline) << QPoint();
    }
    // The expected size is measured with the font the rendering left on the canvas: the width
    // through clampMatrixSide, the height as the line height. The bitmap's starting 32 x 16 is
    // replaced.
    void autoSizeIsTextExtent() {
        QFETCH(QString, text);
        QFETCH(int, points);
        QFETCH(int, style);
        QFETCH(QPoint, offset);
        TABLE_ROW({
            TextRenderSettings s = autoSized(text, points, style);
            s.offsetX = offset.x();
            s.offsetY = offset.y();
            MatrixBitmap m(32, 16);
            Canvas canvas(m);
            const TextRenderResult size = renderText(canvas, s);
            // Measured afterwards with the font the rendering set.
            QCOMPARE(size.width, bitloom::clampMatrixSide(canvas.TextWidth(text)));
            QCOMPARE(size.height, canvas.TextHeight(text));
            QCOMPARE(m.Width(), size.width);
            QCOMPARE(m.Height(), size.height);
            QCOMPARE(m.pixelFormat(), PixelFormat::pf1bit);
        });
    }

    void autoSizeKeepsWithinRange() {
        // Empty auto-sized text keeps the full line height, because TextHeight of empty text is
        // the line height.
        TextRenderSettings s = autoSized(QString(), 10, 0);
        MatrixBitmap m(32, 16);
        Canvas canvas(m);
        TextRenderResult size = renderText(canvas, s);
        QCOMPARE(size.width, 1); // advance 0, brought up to 1
        QCOMPARE(size.height, canvas.TextHeight(QString()));
        QCOMPARE(m.Width(), 1);
        QCOMPARE(m.planeBitCount(), 0u);

        // Wider than any matrix: the width stops at 32767 and the text is cut there.
        s = autoSized(QStringLiteral("W").repeated(400), 100, 0);
        // 400 W at 100 pt have far more than 32767 pixels of advance.
        size = renderText(canvas, s);
        QVERIFY(canvas.TextWidth(s.text) > 32767);
        QCOMPARE(size.width, 32767);
        QCOMPARE(m.Width(), 32767);
        // Clamping the width leaves the height alone.
        QCOMPARE(m.Height(), canvas.TextHeight(s.text));
    }

    void emptyTextDrawsNothing() {
        MatrixBitmap m(32, 16);
        Canvas canvas(m);
        TextRenderSettings s;
        s.text.clear();
        // Underline with no characters draws no underline either.
        s.underline = true;
        renderText(canvas, s);
        QCOMPARE(m.Width(), 32);
        QCOMPARE(m.Height(), 16);
        QCOMPARE(m.planeBitCount(), 0u);
    }

    // Every rendering starts from a blank matrix: earlier drawing does not survive it.
    void renderingReplacesThePicture() {
        MatrixBitmap fresh(32, 16);
        Canvas freshCanvas(fresh);
        renderText(freshCanvas, TextRenderSettings());

        // A random picture converted to colour storage stands for a matrix that has already been
        // drawn on.
        MatrixBitmap drawnOn = testpics::randomPicture(32, 16, 7);
        drawnOn.ConvertTo(16); // as after a Generate: a colour picture
        Canvas canvas(drawnOn);
        renderText(canvas, TextRenderSettings());
        QCOMPARE(drawnOn.pixelFormat(), PixelFormat::pf1bit);
        // Drawing over it must equal drawing on a fresh bitmap in format, size and every pixel.
        QVERIFY(drawnOn == fresh);
    }

    void boldTwiceGivesTheSamePicture_data() {
        QTest::addColumn<int>("points");
        QTest::newRow("10 pt, the start size") << 10;
        QTest::newRow("12 pt") << 12;
        QTest::newRow("20 pt") << 20;
    }
    // Renders regular, bold and regular again on one canvas. Only the bold bit of Font.Style is
    // set and cleared, the other bit is kept, and the last picture equals the first, so nothing of
    // the bold state lingers.
    void boldTwiceGivesTheSamePicture() {
        QFETCH(int, points);
        TABLE_ROW({
            MatrixBitmap m(64, 32);
            Canvas canvas(m);
            canvas.Font.Style = 8; // a bit the rendering does not own stays as it is
            TextRenderSettings s;
            s.matrixWidth = 64;
            s.matrixHeight = 32;
            s.fontSize = points;
            renderText(canvas, s);
            const MatrixBitmap before = m;
            s.bold = true;
            renderText(canvas, s);
            QCOMPARE(canvas.Font.Style, fsBold | 8);
            QVERIFY(m != before);
            s.bold = false;
            renderText(canvas, s);
            QCOMPARE(canvas.Font.Style, 8);
            QCOMPARE(testpics::rows(m), testpics::rows(before));
        });
    }

    // Bold shows at every size: more ink than regular, not only wider spacing. Wine's Tahoma
    // Bold has the regular outlines, and at 13, 15 and 16 pixels bitmaps equal to the regular
    // ones, so there the glyphs are made heavier by the rendering itself.
    void boldIsHeavierAtEverySize() {
        MatrixBitmap m;
        Canvas canvas(m);
        // Every allowed size from kMinFontSize to kMaxFontSize. Auto size gives each rendering
        // room for the whole text, so no ink is lost to clipping.
        for (int points = TextRenderSettings::kMinFontSize; points <= TextRenderSettings::kMaxFontSize;
             ++points) {
            renderText(canvas, autoSized(QStringLiteral("Test"), points, 0));
            const MatrixBitmap regular = m;
            renderText(canvas, autoSized(QStringLiteral("Test"), points, fsBold));
            // A failure names the size and both ink counts, and prints the bold picture.
            QVERIFY2(m.planeBitCount() > regular.planeBitCount(),
                     qPrintable(QStringLiteral("%1 pt: bold %2, regular %3 pixels of ink\n%4")
                                    .arg(points)
                                    .arg(m.planeBitCount())
                                    .arg(regular.planeBitCount())
                                    .arg(testpics::rows(m))));
        }
    }

    // At the start size the bold "Test" is each glyph one pixel heavier and one pixel wider.
    void boldAtTheStartSize() {
        REQUIRE_TAHOMA();
        MatrixBitmap m;
        Canvas canvas(m);
        renderText(canvas, autoSized(QStringLiteral("Test"), 10, fsBold));
        // A stroke of 1 at this size is the thickening the rendering adds itself.
        QCOMPARE(canvas.boldStroke(), 1);
        // 29 columns against the regular 25: each of the four glyphs is one column wider.
        const MatrixBitmap expected = testpics::picture({
            ".............................",
            ".............................",
            ".............................",
            ".............................",
            "########.................##..",
            "...##....................##..",
            "...##.....#####...####..#####",
            "...##....##...##.##..##..##..",
            "...##....##...##.##......##..",
            "...##....#######..####...##..",
            "...##....##..........##..##..",
            "...##....##...##.##..##..##..",
            "...##.....#####...####....###",
            ".............................",
            ".............................",
            ".............................",
        });
        QCOMPARE(testpics::rows(m), testpics::rows(expected));
    }

    // A face whose bold is bolder by itself is drawn as it is: Tahoma's bitmaps at 11 pixels
    // (8 points) are, and so is a real bold face such as DejaVu Sans Bold.
    void realBoldIsLeftAsItIs_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("points");
        QTest::newRow("Tahoma 8 pt") << QStringLiteral("Tahoma") << 8;
        QTest::newRow("DejaVu Sans 10 pt") << QStringLiteral("DejaVu Sans") << 10;
        QTest::newRow("DejaVu Sans 36 pt") << QStringLiteral("DejaVu Sans") << 36;
    }
    // For these faces the canvas adds nothing to bold: the stroke is 0 and there is no extra
    // letter spacing.
    void realBoldIsLeftAsItIs() {
        QFETCH(QString, family);
        QFETCH(int, points);
        TABLE_ROW({
            if (family == QLatin1String("Tahoma"))
                REQUIRE_TAHOMA();
            else if (!QFontDatabase::families().contains(family))
                QSKIP(qPrintable(family + QStringLiteral(" is not installed")));
            MatrixBitmap m;
            Canvas canvas(m);
            canvas.Font.Name = family;
            canvas.Font.Size = points;
            canvas.Font.Style = fsBold;
            QCOMPARE(canvas.boldStroke(), 0);
            QCOMPARE(canvas.qfont().letterSpacing(), 0.0);
        });
    }

    // A rendering never starts another one: with auto size and a mirror the matrix holds the
    // text once, mirrored, and not the text beside or over its mirror image.
    void autoSizeWithFlipDrawsOnce_data() {
        QTest::addColumn<bool>("flipH");
        QTest::addColumn<bool>("flipV");
        QTest::newRow("no flip") << false << false;
        QTest::newRow("horizontal") << true << false;
        QTest::newRow("vertical") << false << true;
        QTest::newRow("both") << true << true;
    }
    // Renders twice with the same settings, then builds the expected picture by hand: the text
    // drawn once with the same font in a bitmap of exactly its size, then flipped. Equal ink
    // counts rule out a second copy drawn beside or over the first.
    void autoSizeWithFlipDrawsOnce() {
        QFETCH(bool, flipH);
        QFETCH(bool, flipV);
        TABLE_ROW({
            TextRenderSettings s = autoSized(QStringLiteral("Bitloom"), 16, fsItalic);
            s.flipHorizontal = flipH;
            s.flipVertical = flipV;
            MatrixBitmap m(32, 16);
            Canvas canvas(m);
            renderText(canvas, s);
            renderText(canvas, s); // again over its own result: no trace of the first

            MatrixBitmap manual;
            Canvas manualCanvas(manual);
            manualCanvas.Font = canvas.Font;
            manual.resetToBlank(manualCanvas.TextWidth(s.text), manualCanvas.TextHeight(s.text));
            manualCanvas.TextOut(0, 0, s.text);
            const std::uint64_t inkOnce = manual.planeBitCount();
            if (flipH)
                manual.Flip(FlipDirection::fdHorizontal);
            if (flipV)
                manual.Flip(FlipDirection::fdVertical);
            QCOMPARE(testpics::rows(m), testpics::rows(manual));
            QCOMPARE(m.planeBitCount(), inkOnce);
        });
    }

    void emptyFontNameKeepsTheFace() {
        const QStringList families = QFontDatabase::families();
        // Looks for an installed scalable family other than the default face, compared ignoring
        // case, so a picture drawn in it can be told from the default one.
        const auto other = std::find_if(families.begin(), families.end(), [](const QString& f) {
            return f.compare(ensureDefaultTypeface(), Qt::CaseInsensitive) != 0 &&
                   QFontDatabase::isSmoothlyScalable(f);
        });
        if (other == families.end())
            QSKIP("No second scalable typeface is installed to tell the faces apart");

        TextRenderSettings s;
        s.fontName = *other;
        MatrixBitmap named(32, 16);
        Canvas namedCanvas(named);
        // Names the other face in the settings.
        renderText(namedCanvas, s);

        MatrixBitmap kept(32, 16);
        Canvas keptCanvas(kept);
        keptCanvas.Font.Name = *other;
        // An empty fontName keeps the canvas's current face. keptCanvas already holds the other
        // family, so its picture must equal the named rendering.
        s.fontName.clear();
        renderText(keptCanvas, s);
        QCOMPARE(keptCanvas.Font.Name, *other);
        QVERIFY(kept == named);

        // A new canvas starts with the default typeface.
        MatrixBitmap fresh(32, 16);
        Canvas freshCanvas(fresh);
        renderText(freshCanvas, s);
        QCOMPARE(freshCanvas.Font.Name, QStringLiteral("Tahoma"));
    }

    void underlineAddsInkBelowTheBaseline() {
        TextRenderSettings s = autoSized(QStringLiteral("Test"), 20, 0); // no descenders
        MatrixBitmap m;
        Canvas canvas(m);
        renderText(canvas, s);
        const MatrixBitmap plain = m;
        // The line box sits at the top of the auto-sized picture, so the baseline is row ascent,
        // and rows from there on lie below it.
        const int ascent = canvas.Ascent();
        // Without underline nothing lies below the baseline, which is why text without descenders
        // was chosen.
        QCOMPARE(inkInRows(plain, ascent, plain.Height()), 0);

        s.underline = true;
        renderText(canvas, s);
        QCOMPARE(m.Width(), plain.Width());
        const int below = inkInRows(m, ascent, m.Height());
        // At least 80% of the columns must have ink below the baseline; a 60-pixel width needs 48.
        QVERIFY2(below >= m.Width() * 8 / 10, qPrintable(testpics::rows(m)));
        // Above the baseline the glyphs are those of the plain text.
        QCOMPARE(inkInRows(m, 0, ascent), inkInRows(plain, 0, ascent));
    }

    // TextOut in a light colour turns the covered pixels to background; on a colour picture
    // the covered pixels take the colour. Either way exactly the text's pixels change.
    void textOutColour_data() {
        QTest::addColumn<bool>("colourStorage");
        QTest::addColumn<uint>("colour");
        QTest::newRow("white on an all-ink one-bit picture") << false << uint(kWhite);
        QTest::newRow("black on a colour picture") << true << uint(kBlack);
    }
    // The reference, drawn in the default colour on a blank picture, marks which pixels the text
    // covers. Then every pixel must be the text colour where the reference has ink and the
    // picture's first colour elsewhere.
    void textOutColour() {
        QFETCH(bool, colourStorage);
        QFETCH(uint, colour);
        TABLE_ROW({
            MatrixBitmap reference(40, 20);
            Canvas referenceCanvas(reference);
            referenceCanvas.TextOut(2, 3, QStringLiteral("Hi!"));

            MatrixBitmap m(40, 20);
            if (colourStorage) {
                // Colour storage keeps the fill as a colour instead of reducing it to one bit.
                m.forceColorStorage();
                m.Fill(rgb(200, 100, 50));
            } else {
                // An all-ink one-bit picture, so white text clears exactly the pixels it covers.
                m.Fill(kBlack);
            }
            const Color untouched = m.GetPixel(0, 0);
            Canvas canvas(m);
            canvas.Font.Color = colour;
            canvas.TextOut(2, 3, QStringLiteral("Hi!"));
            for (int y = 0; y < m.Height(); ++y)
                for (int x = 0; x < m.Width(); ++x)
                    QCOMPARE(m.GetPixel(x, y),
                             reference.GetPixel(x, y) == kBlack ? Color(colour) : untouched);
        });
    }

    void settingsOutOfRangeAreRefused_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("value");
        // Each row lies one step past a limit that is accepted elsewhere in this file: sizes 1 and
        // 100, offsets ±500, and a side of 32767.
        QTest::newRow("font size 0") << QStringLiteral("fontSize") << 0;
        QTest::newRow("font size 101") << QStringLiteral("fontSize") << 101;
        QTest::newRow("x offset -501") << QStringLiteral("offsetX") << -501;
        QTest::newRow("y offset 501") << QStringLiteral("offsetY") << 501;
        QTest::newRow("width 0") << QStringLiteral("matrixWidth") << 0;
        QTest::newRow("height 32768") << QStringLiteral("matrixHeight") << 32768;
    }
    // The canvas first gets a normal rendering. The refused call must throw Error and leave the
    // picture and the font style untouched even though s.bold would set the bold bit, so the
    // settings are checked before anything changes.
    void settingsOutOfRangeAreRefused() {
        QFETCH(QString, field);
        QFETCH(int, value);
        TABLE_ROW({
            TextRenderSettings s;
            s.text = QStringLiteral("Other");
            s.bold = true;
            if (field == QLatin1String("fontSize"))
                s.fontSize = value;
            else if (field == QLatin1String("offsetX"))
                s.offsetX = value;
            else if (field == QLatin1String("offsetY"))
                s.offsetY = value;
            else if (field == QLatin1String("matrixWidth"))
                s.matrixWidth = value;
            else
                s.matrixHeight = value;

            MatrixBitmap m(32, 16);
            Canvas canvas(m);
            renderText(canvas, TextRenderSettings());
            const MatrixBitmap before = m;
            QVERIFY_THROWS_EXCEPTION(Error, renderText(canvas, s));
            QVERIFY(m == before);
            QCOMPARE(canvas.Font.Style, 0);
        });
    }

    void autoSizeIgnoresTheSizeFields() {
        TextRenderSettings s = autoSized(QStringLiteral("Test"), 10, 0);
        s.matrixWidth = 0; // whatever the fields held, auto size replaces it
        MatrixBitmap m;
        Canvas canvas(m);
        QCOMPARE(renderText(canvas, s).width, canvas.TextWidth(s.text));
    }

    // Clamps any value, a long long included, into 1..32767.
    void clampMatrixSide() {
        QCOMPARE(bitloom::clampMatrixSide(0), 1);
        QCOMPARE(bitloom::clampMatrixSide(-40000), 1);
        QCOMPARE(bitloom::clampMatrixSide(1), 1);
        QCOMPARE(bitloom::clampMatrixSide(32767), 32767);
        QCOMPARE(bitloom::clampMatrixSide(1LL << 40), 32767);
    }

    // The path of a marquee along its axis, by arithmetic alone: a 10-pixel side and ink over
    // pixels 0..4 of the text.
    void marqueeOffsets_data() {
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("loop");
        QTest::addColumn<QList<int>>("offsets");
        const int left = int(MarqueeDirection::Left);
        const int right = int(MarqueeDirection::Right);
        const int down = int(MarqueeDirection::Down);
        // Side 10 and ink 0..4: the text starts at offset 10, just past the right edge, and runs
        // to −5, where its last ink, −5 + 4 = −1, has left. That is 16 frames, side + ink length +
        // 1.
        QTest::newRow("left, by 1") << left << 1 << false
                                    << QList<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, -1, -2, -3, -4, -5};
        // A loop drops the last blank and stops after one period, 5 + 10 = 15 offsets, since the
        // next would repeat offset 10.
        QTest::newRow("left, by 1, loop")
            << left << 1 << true << QList<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, -1, -2, -3, -4};
        // From −2 a full step would reach −6, past the end at −5, so the last step is 3.
        QTest::newRow("left, by 4: the last step is shorter")
            << left << 4 << false << QList<int>{10, 6, 2, -2, -5};
        // With period 15 the offsets stay above 10 − 15 = −5, which leaves 10, 6, 2 and −2.
        QTest::newRow("left, by 4, loop") << left << 4 << true << QList<int>{10, 6, 2, -2};
        // Moving right, the path runs from −5 (ink just left of the matrix) to 10 (ink just past
        // the right edge).
        QTest::newRow("right, by 4") << right << 4 << false << QList<int>{-5, -1, 3, 7, 10};
        // A step longer than the whole path goes straight from the start to the end: two frames.
        QTest::newRow("down, a step past the path") << down << 100 << false << QList<int>{-5, 10};
        // In a loop that single step already reaches a period, so only the first offset is left.
        QTest::newRow("down, a step past the path, loop") << down << 100 << true << QList<int>{-5};
    }

    // A loop's frames cover one period: the ink's length and the gap, the side when none is set.
    void marqueeLoopGap() {
        const MarqueeSettings byOne{MarqueeDirection::Left, 1, true, 3};
        // Gap 3 makes the period 5 ink pixels + 3 = 8, so eight offsets run from 10 down to 3.
        std::vector<int> got = bitloom::marqueeOffsets(10, 0, 4, byOne);
        QCOMPARE(QList<int>(got.begin(), got.end()), (QList<int>{10, 9, 8, 7, 6, 5, 4, 3}));
        QCOMPARE(bitloom::marqueePeriod(10, 0, 4, byOne), 8LL);
        // Without a gap the period uses the side, 5 + 10 = 15. Without a loop the period is 0.
        QCOMPARE(bitloom::marqueePeriod(10, 0, 4, {MarqueeDirection::Left, 1, true}), 15LL);
        QCOMPARE(bitloom::marqueePeriod(10, 0, 4, {MarqueeDirection::Left, 1, false, 3}), 0LL);
        // A gap wider than the side: the offsets go on past the far edge.
        got = bitloom::marqueeOffsets(10, 0, 4, {MarqueeDirection::Right, 4, true, 20});
        // Gap 20 gives period 25. Offsets from −5 continue while below −5 + 25 = 20, beyond the
        // far edge at 10.
        QCOMPARE(QList<int>(got.begin(), got.end()), (QList<int>{-5, -1, 3, 7, 11, 15, 19}));
        // A negative gap is refused, and so is 32768, one past the largest matrix side.
        QVERIFY_THROWS_EXCEPTION(Error,
                                 bitloom::marqueeOffsets(10, 0, 4, {MarqueeDirection::Left, 1, true, -1}));
        QVERIFY_THROWS_EXCEPTION(Error,
                                 bitloom::marqueeOffsets(10, 0, 4, {MarqueeDirection::Left, 1, true, 32768}));
    }

    void marqueeOffsets() {
        QFETCH(int, direction);
        QFETCH(int, step);
        QFETCH(bool, loop);
        QFETCH(QList<int>, offsets);
        const MarqueeSettings marquee{MarqueeDirection(direction), step, loop};
        const std::vector<int> got = bitloom::marqueeOffsets(10, 0, 4, marquee);
        QCOMPARE(QList<int>(got.begin(), got.end()), offsets);
    }

    void marqueeRefusals() {
        MatrixBitmap m;
        Canvas canvas(m);
        TextRenderSettings text;
        // A step of 0 would never move, so it is refused.
        QVERIFY_THROWS_EXCEPTION(Error, renderMarquee(canvas, text, {MarqueeDirection::Left, 0, false}));
        // 32767 + 40 pixels of travel a pixel at a time is fine; the same through a taller path is not.
        QCOMPARE(bitloom::marqueeOffsets(32767, 0, 39, {MarqueeDirection::Left, 1, false}).size(),
                 std::size_t(32808));
        // Up through 32767 rows with ink 0..32767 (32768 rows) needs 32767 + 32768 + 1 = 65536
        // frames, one more than allowed. The message must give that count.
        try {
            bitloom::marqueeOffsets(32767, 0, 32767, {MarqueeDirection::Up, 1, false});
            QFAIL("more than 65535 frames were accepted");
        } catch (const Error& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("The marquee would have 65536 frames; the code "
                                    "file holds at most 65535: take a larger step"));
        }
        text.text.clear();
        // Empty text has no ink to scroll and is refused.
        QVERIFY_THROWS_EXCEPTION(Error, renderMarquee(canvas, text, {}));
        text.text = QStringLiteral("Hi");
        text.offsetY = 501; // the offset that doesn't move is checked
        QVERIFY_THROWS_EXCEPTION(Error, renderMarquee(canvas, text, {}));
        text.offsetY = 0;
        text.offsetX = 9999; // the one that moves is the marquee's
        // The first frame is blank: the moving axis takes its offset from the marquee path, so
        // 9999 neither causes a refusal nor shifts anything.
        QCOMPARE(renderMarquee(canvas, text, {}).front().planeBitCount(), std::uint64_t(0));
    }

    // The marquee scrolls the line's ink, not its advance box: the first frame is the one before
    // the first ink enters (the next shows ink at the edge it comes from), the last the one after
    // the last ink has left (the one before shows ink at the other edge), and a loop's passes are
    // the gap apart, the matrix's side unless a gap is set.
    void marqueeScrollsTheInk_data() {
        QTest::addColumn<int>("direction");
        QTest::addColumn<bool>("loop");
        QTest::addColumn<int>("gap");
        QTest::newRow("left") << int(MarqueeDirection::Left) << false << -1;
        QTest::newRow("right") << int(MarqueeDirection::Right) << false << -1;
        QTest::newRow("up") << int(MarqueeDirection::Up) << false << -1;
        QTest::newRow("down") << int(MarqueeDirection::Down) << false << -1;
        QTest::newRow("left, loop") << int(MarqueeDirection::Left) << true << -1;
        // Gap 3 is narrower than the 12 columns, so the next pass enters while the previous one
        // still shows, and the first frame may hold ink.
        QTest::newRow("left, loop, gap 3") << int(MarqueeDirection::Left) << true << 3;
        // Gap 20 is wider than the 8 rows, so passes never overlap.
        QTest::newRow("up, loop, gap 20") << int(MarqueeDirection::Up) << true << 20;
    }
    // Scrolls "Hi" one pixel at a time through 12 x 8 and checks the edges. Frame 0 has no ink on
    // the entering edge and frame 1 has some, so scrolling begins exactly one step before the ink
    // enters. The frame count follows from the measured ink length.
    void marqueeScrollsTheInk() {
        QFETCH(int, direction);
        QFETCH(bool, loop);
        QFETCH(int, gap);
        TABLE_ROW({
            TextRenderSettings settings; // "Hi" at 7 points in 12 x 8
            settings.text = QStringLiteral("Hi");
            settings.fontSize = 7;
            settings.matrixWidth = 12;
            settings.matrixHeight = 8;
            MarqueeSettings marquee{MarqueeDirection(direction), 1, loop};
            if (gap >= 0)
                marquee.gap = gap;
            const bool across =
                marquee.direction == MarqueeDirection::Left || marquee.direction == MarqueeDirection::Right;
            const bool backwards =
                marquee.direction == MarqueeDirection::Left || marquee.direction == MarqueeDirection::Up;
            const int side = across ? 12 : 8;
            MatrixBitmap m;
            Canvas canvas(m);
            const std::vector<MatrixBitmap> frames = renderMarquee(canvas, settings, marquee);
            const QPair<int, int> ink = inkSpan(canvas, settings.text, across, across ? 8 : 12, 0);
            const int inkLength = ink.second - ink.first + 1;
            QVERIFY(inkLength > 0 && inkLength < side + 4);
            // Whether a frame has ink in the column (across) or row at `at`.
            const auto inkAt = [&](const MatrixBitmap& f, int at) {
                // Scans all 8 rows of a column, or all 12 columns of a row, of the fixed 12 x 8
                // matrix.
                for (int k = 0; k < (across ? 8 : 12); ++k)
                    if (across ? f.isInk(at, k) : f.isInk(k, at))
                        return true;
                return false;
            };
            const int entering = backwards ? side - 1 : 0;
            if (!loop || gap < 0 || gap >= side) // else the pass before still shows
                QCOMPARE(frames.front().planeBitCount(), std::uint64_t(0));
            QVERIFY(!inkAt(frames[0], entering));
            QVERIFY(inkAt(frames[1], entering));
            if (!loop) {
                // From blank to blank: with 12 columns and ink 6 wide that is 12 + 6 + 1 = 19
                // frames.
                QCOMPARE(int(frames.size()), side + inkLength + 1);
                QCOMPARE(frames.back().planeBitCount(), std::uint64_t(0));
                // The second-to-last frame still shows ink on the edge opposite the one the text
                // entered from.
                QVERIFY(inkAt(frames[frames.size() - 2], side - 1 - entering));
            } else {
                // A loop covers one period: the ink length plus the gap, or the side when no gap
                // is set.
                QCOMPARE(int(frames.size()), inkLength + (gap >= 0 ? gap : side));
            }
        });
    }

    // Every frame is the text drawn at that frame's offset, as the slow full-picture rendering
    // draws it; offsets within the fields' range also match renderText itself. In a loop whose
    // gap is narrower than the matrix, a frame holds the renderings of the passes it shows.
    void marqueeFramesAreRenderings_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("loop");
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("otherOffset");
        QTest::addColumn<int>("gap"); // -1: none set
        QTest::newRow("left through 32 x 16")
            << "Hello" << int(MarqueeDirection::Left) << 1 << false << 0 << 32 << 16 << 0 << -1;
        QTest::newRow("right, italic, by 3, loop")
            << "Wave" << int(MarqueeDirection::Right) << 3 << true << int(fsItalic) << 24 << 12 << 1 << -1;
        QTest::newRow("up, bold underlined, by 2") << "Up" << int(MarqueeDirection::Up) << 2 << false
                                                   << int(fsBold | fsUnderline) << 20 << 10 << -2 << -1;
        // A matrix one pixel high, scrolled down, shows a single row of the text per frame.
        QTest::newRow("down, 1 pixel high")
            << "Ab" << int(MarqueeDirection::Down) << 1 << false << 0 << 16 << 1 << 3 << -1;
        // A text several times 500 pixels wide: offsets far past the fields' range.
        QTest::newRow("left, long text, by 97")
            << QStringLiteral("A long line of scrolling text, ").repeated(6) << int(MarqueeDirection::Left)
            << 97 << false << 0 << 40 << 16 << 2 << -1;
        // Gaps narrower than the matrix: two or more passes show at once.
        QTest::newRow("left, loop, gap 2")
            << "Hi" << int(MarqueeDirection::Left) << 1 << true << 0 << 40 << 12 << 0 << 2;
        // Gap 0: the next pass follows directly after the last ink row of the one before.
        QTest::newRow("up, loop, gap 0, by 2")
            << "Ok" << int(MarqueeDirection::Up) << 2 << true << int(fsBold) << 16 << 30 << 1 << 0;
        QTest::newRow("right, loop, gap 5, by 3")
            << "Go on" << int(MarqueeDirection::Right) << 3 << true << int(fsItalic) << 30 << 14 << -1 << 5;
    }

    // Each frame is checked against the overlay of every looping pass that reaches into it, built
    // with fullPictureRendering at the offsets marqueeOffsets and marqueePeriod give. A frame
    // showing one pass within the field range must also equal renderText at that offset.
    void marqueeFramesAreRenderings() {
        QFETCH(QString, text);
        QFETCH(int, direction);
        QFETCH(int, step);
        QFETCH(bool, loop);
        QFETCH(int, style);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, otherOffset);
        QFETCH(int, gap);
        TABLE_ROW({
            TextRenderSettings settings;
            settings.text = text;
            settings.bold = style & fsBold;
            settings.italic = style & fsItalic;
            settings.underline = style & fsUnderline;
            settings.matrixWidth = width;
            settings.matrixHeight = height;
            MarqueeSettings marquee{MarqueeDirection(direction), step, loop};
            if (gap >= 0)
                marquee.gap = gap;
            const bool across =
                marquee.direction == MarqueeDirection::Left || marquee.direction == MarqueeDirection::Right;
            (across ? settings.offsetY : settings.offsetX) = otherOffset;

            MatrixBitmap m;
            Canvas canvas(m);
            const std::vector<MatrixBitmap> frames = renderMarquee(canvas, settings, marquee);
            const int side = across ? width : height;
            const QPair<int, int> ink = inkSpan(canvas, text, across, across ? height : width, otherOffset);
            QVERIFY(ink.second >= ink.first);
            const std::vector<int> offsets = bitloom::marqueeOffsets(side, ink.first, ink.second, marquee);
            const long long period = bitloom::marqueePeriod(side, ink.first, ink.second, marquee);
            QCOMPARE(frames.size(), offsets.size());
            QVERIFY(frames.size() > 2);
            bool beyondFields = false;
            bool together = false; // two passes in one frame
            for (std::size_t i = 0; i < frames.size(); ++i) {
                // The moving axis takes the frame's offset; the other axis keeps the fixed
                // otherOffset.
                const int x = across ? offsets[i] : otherOffset;
                const int y = across ? otherOffset : offsets[i];
                // The renderings of every pass that reaches into the frame, together.
                MatrixBitmap expected(width, height);
                int passes = 0;
                // Ends as the offset of the last pass counted, so with exactly one pass it is that
                // pass's offset.
                long long shown = offsets[i]; // the offset of the pass shown, when one is
                // A loop's period is at least one pixel, so ±side periods reach further than any
                // pass that can still touch a matrix of side pixels.
                for (long long k = -side; k <= side; ++k) {
                    const long long at = offsets[i] + k * period;
                    // Without a loop only k = 0 exists. Passes whose ink ends before pixel 0 or
                    // starts at pixel side or later are skipped; with side 40, ink 0..10 and at =
                    // −11, −11 + 10 = −1 < 0, so it is skipped.
                    if ((k != 0 && period == 0) || at + ink.second < 0 || at + ink.first >= side)
                        continue;
                    ++passes;
                    shown = at;
                    // Each pass is drawn in full at its own offset on the moving axis.
                    const MatrixBitmap pass = fullPictureRendering(
                        canvas, width, height, across ? int(at) : x, across ? y : int(at), text);
                    // Passes are merged by OR: a pixel is ink if any pass inks it.
                    for (int py = 0; py < height; ++py)
                        for (int px = 0; px < width; ++px)
                            if (pass.GetPixel(px, py) == kBlack)
                                expected.SetPixel(px, py, kBlack);
                }
                // Records whether any frame shows two passes at once, which happens only when a
                // gap narrower than the side is set.
                together = together || passes > 1;
                QCOMPARE(testpics::rows(frames[i]), testpics::rows(expected));
                if (passes > 1) {
                    // Two renderings together: compared above.
                } else if (std::abs(shown) <= TextRenderSettings::kMaxOffset) {
                    TextRenderSettings single = settings;
                    single.offsetX = across ? int(shown) : x;
                    single.offsetY = across ? y : int(shown);
                    MatrixBitmap alone;
                    Canvas aloneCanvas(alone);
                    renderText(aloneCanvas, single);
                    QCOMPARE(testpics::rows(frames[i]), testpics::rows(alone));
                } else {
                    // Offsets beyond the settings' range are checked only against the full-picture
                    // rendering.
                    beyondFields = true;
                }
            }
            // From blank to blank (a loop leaves out its last blank), with ink between; a gap
            // narrower than the matrix shows two passes at once.
            QCOMPARE(together, gap >= 0 && gap < side);
            if (!together)
                QCOMPARE(frames.front().planeBitCount(), std::uint64_t(0));
            if (!loop)
                QCOMPARE(frames.back().planeBitCount(), std::uint64_t(0));
            QVERIFY(std::any_of(frames.begin(), frames.end(),
                                [](const MatrixBitmap& f) { return f.planeBitCount() > 0; }));
            QCOMPARE(beyondFields, text.size() > 100);
        });
    }
};

// Creates the Qt application object that fonts and painting need, then runs every private slot of
// the class.
QTEST_MAIN(TextRenderTest)
#include "tst_textrender.moc"
