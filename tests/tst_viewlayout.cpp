// The matrix view's layout maths without a widget: centring and scroll ranges, client point to
// matrix pixel, the grid rule and its line positions, the zoom that keeps the centre, the wheel step.

#include "matrix/view/ViewLayout.h"

#include <QTest>

#include <climits>

using namespace bitloom;

namespace {

// The layouts the tables use, by name, so that a row reads like the situation it tests.
struct Case {
    // Matrix size in matrix pixels; the tables range from 1 x 1 up to 32767 square.
    int width;
    int height;
    // Zoom in percent: 600 makes each matrix pixel six screen pixels square, and 20 puts five
    // columns on one screen pixel.
    double zoom;
    // The drawing area in screen pixels, against which centring and scroll ranges are worked out.
    QSize client;
    // Requested scroll positions in screen pixels of the full zoomed picture; qint64 because at 10
    // million percent a 32767 wide matrix is 3276700000 pixels wide. They may lie outside the
    // range, and the layout limits them.
    qint64 scrollX;
    qint64 scrollY;
    // Builds a fresh layout on each call, so one Case serves as a table value and as the input to
    // several checks.
    ViewLayout layout() const { return ViewLayout(width, height, zoom, client, scrollX, scrollY); }
};

} // namespace

// Registers Case with Qt's meta-type system, which QTest::addColumn and QFETCH need for a user
// type.
Q_DECLARE_METATYPE(Case)

class TestViewLayout : public QObject {
    Q_OBJECT

private slots:
    // Full sizes are width * zoom / 100 rounded up, so 32 * 6.88 = 220.16 gives 221. A direction
    // that fits is centred with the spare space halved and cut: (400 - 221) / 2 = 89.5 gives 89. A
    // direction that does not fit starts at 0, and its scroll range is full minus client: 192 -
    // 100 = 92.
    void centringAndScrollRanges_data() {
        QTest::addColumn<Case>("view");
        QTest::addColumn<qint64>("fullWidth");
        QTest::addColumn<qint64>("fullHeight");
        QTest::addColumn<qint64>("maxScrollX");
        QTest::addColumn<qint64>("maxScrollY");
        QTest::addColumn<QRect>("picture");

        QTest::newRow("start-up 32x16 at 600, centred")
            << Case{32, 16, 600, {400, 300}, 0, 0} << qint64(192) << qint64(96) << qint64(0) << qint64(0)
            << QRect(104, 102, 192, 96);
        QTest::newRow("fractional zoom 688: sizes rounded up")
            << Case{32, 16, 688, {400, 300}, 0, 0} << qint64(221) << qint64(111) << qint64(0) << qint64(0)
            << QRect(89, 94, 221, 111);
        QTest::newRow("exactly the client size: centred at 0")
            << Case{100, 50, 100, {100, 50}, 0, 0} << qint64(100) << qint64(50) << qint64(0) << qint64(0)
            << QRect(0, 0, 100, 50);
        // One screen pixel centred in 10: (10 - 1) / 2 = 4.5, cut to 4.
        QTest::newRow("1x1 at 100") << Case{1, 1, 100, {10, 10}, 0, 0} << qint64(1) << qint64(1) << qint64(0)
                                    << qint64(0) << QRect(4, 4, 1, 1);
        // Scrolled directions start at 0 and draw the visible columns only.
        QTest::newRow("32x16 at 600 in a small client: both scrolled")
            << Case{32, 16, 600, {100, 50}, 0, 0} << qint64(192) << qint64(96) << qint64(92) << qint64(46)
            << QRect(0, 0, 102, 54);
        // Across, 200 * 6 = 1200 exceeds 400, so x scrolls by up to 800 and draws 67 whole columns
        // (402 pixels, past the client's edge, as 17 columns give 102 in the row above). Down, 60
        // fits and starts at (300 - 60) / 2 = 120.
        QTest::newRow("wide only: scrolled across, centred down")
            << Case{200, 10, 600, {400, 300}, 0, 0} << qint64(1200) << qint64(60) << qint64(800) << qint64(0)
            << QRect(0, 120, 402, 60);
        // At 100 each matrix pixel is one screen pixel, so the drawn picture is exactly the client
        // and the ranges are 32767 - 800 and 32767 - 600.
        QTest::newRow("32767 squared at 100")
            << Case{32767, 32767, 100, {800, 600}, 0, 0} << qint64(32767) << qint64(32767) << qint64(31967)
            << qint64(32167) << QRect(0, 0, 800, 600);
        // 32767 * 0.2 = 6553.4 rounds up to 6554; the picture is still the whole client because
        // each screen pixel covers several columns.
        QTest::newRow("32767 squared at 20: five columns a screen pixel")
            << Case{32767, 32767, 20, {800, 600}, 0, 0} << qint64(6554) << qint64(6554) << qint64(5754)
            << qint64(5954) << QRect(0, 0, 800, 600);
        // One matrix pixel spans 100000 screen pixels here, so the picture is a single square far
        // larger than the client, and the sizes and ranges exceed INT_MAX.
        QTest::newRow("32767 squared at 10 million percent: beyond an int")
            << Case{32767, 32767, 1e7, {800, 600}, 0, 0} << qint64(3276700000) << qint64(3276700000)
            << qint64(3276699200) << qint64(3276699400) << QRect(0, 0, 100000, 100000);
        // Limited to the end across (columns 16 .. 31 shown whole) and to 0 down.
        QTest::newRow("scroll position beyond the range is limited")
            << Case{32, 16, 600, {100, 50}, 5000, -7} << qint64(192) << qint64(96) << qint64(92) << qint64(46)
            << QRect(0, 0, 96, 54);
    }

    // Besides the table values, checks that the layout's own scroll position lies in 0 .. max,
    // which is what tests the limiting of 5000 and -7 in the last row.
    void centringAndScrollRanges() {
        QFETCH(Case, view);
        QFETCH(qint64, fullWidth);
        QFETCH(qint64, fullHeight);
        QFETCH(qint64, maxScrollX);
        QFETCH(qint64, maxScrollY);
        QFETCH(QRect, picture);
        const ViewLayout layout = view.layout();
        QCOMPARE(layout.fullWidth(), fullWidth);
        QCOMPARE(layout.fullHeight(), fullHeight);
        QCOMPARE(layout.maxScrollX(), maxScrollX);
        QCOMPARE(layout.maxScrollY(), maxScrollY);
        QCOMPARE(layout.pictureRect(), picture);
        QVERIFY(layout.scrollX() >= 0 && layout.scrollX() <= maxScrollX);
        QVERIFY(layout.scrollY() >= 0 && layout.scrollY() <= maxScrollY);
    }

    // The conversion counts whole squares from the picture's first drawn column or row, dividing
    // the offset by the square size and cutting toward zero, so offsets -1 .. -5 still give 0 and
    // -6 gives -1. Points outside the matrix give indices outside it; nothing is limited.
    void pointToPixel_data() {
        QTest::addColumn<Case>("view");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QPoint>("pixel");

        // 32 x 16 at 600 in 400 x 300: the picture starts at (104, 102).
        const Case start{32, 16, 600, {400, 300}, 0, 0};
        QTest::newRow("top left corner") << start << QPoint(104, 102) << QPoint(0, 0);
        QTest::newRow("last screen pixel of the first square") << start << QPoint(109, 107) << QPoint(0, 0);
        QTest::newRow("first screen pixel of the second square") << start << QPoint(110, 108) << QPoint(1, 1);
        QTest::newRow("bottom right corner") << start << QPoint(295, 197) << QPoint(31, 15);
        QTest::newRow("less than a square left of and above: cut toward zero")
            << start << QPoint(99, 97) << QPoint(0, 0);
        QTest::newRow("one square left of and above") << start << QPoint(98, 96) << QPoint(-1, -1);
        // (0 - 104) / 6 = -17.33 and (0 - 102) / 6 = -17, both cut to -17.
        QTest::newRow("client origin, far outside") << start << QPoint(0, 0) << QPoint(-17, -17);
        QTest::newRow("just right of and below the picture") << start << QPoint(296, 198) << QPoint(32, 16);
        // Offsets 295 / 6 = 49.2 and 197 / 6 = 32.8 cut to 49 and 32.
        QTest::newRow("client's far corner") << start << QPoint(399, 299) << QPoint(49, 32);

        // Scrolled: the first visible column is the one the scroll position falls in.
        const Case scrolled{32767, 32767, 600, {800, 600}, 6000, 1203};
        // 6000 / 6 = 1000 exactly, but 1203 / 6 = 200.5: row 200 is drawn whole from client y 0,
        // so the half square scrolled past is not counted and (5, 5) still gives row 200, not 201.
        QTest::newRow("scrolled, origin") << scrolled << QPoint(0, 0) << QPoint(1000, 200);
        QTest::newRow("scrolled, within the first square") << scrolled << QPoint(5, 5) << QPoint(1000, 200);
        QTest::newRow("scrolled, second square") << scrolled << QPoint(6, 6) << QPoint(1001, 201);
        // An offset of -3 cuts to 0 and stays on column 1000, while -6 is one whole square back,
        // row 199.
        QTest::newRow("scrolled, left of the client") << scrolled << QPoint(-3, -6) << QPoint(1000, 199);

        // At the end of the range the last column is shown whole: 100 columns at 600 in 500
        // pixels show columns 17 .. 99, the last at 492 .. 497.
        const Case end{100, 100, 600, {500, 500}, 100, 100};
        // The range ends at 600 - 500 = 100, which falls inside column 16, yet the first drawn
        // column is 17, so that columns 17 .. 99 end at 83 * 6 = 498, within the client.
        QTest::newRow("end of range, origin") << end << QPoint(0, 0) << QPoint(17, 17);
        QTest::newRow("end of range, last column") << end << QPoint(497, 492) << QPoint(99, 99);
        QTest::newRow("end of range, beyond the last column") << end << QPoint(498, 499) << QPoint(100, 100);

        const Case small{32767, 32767, 20, {800, 600}, 0, 0};
        // At 20 percent a screen pixel spans five matrix pixels, and a point maps to the first of
        // them: 1 * 5 = 5 and 799 * 5 = 3995.
        QTest::newRow("zoom 20: five columns a screen pixel") << small << QPoint(1, 1) << QPoint(5, 5);
        QTest::newRow("zoom 20: far corner") << small << QPoint(799, 599) << QPoint(3995, 2995);

        // 10 x 10 at 150 in 100 x 100: the picture starts at 42; column 1 covers offset 2 alone.
        const Case fractional{10, 10, 150, {100, 100}, 0, 0};
        // Squares are 1.5 screen pixels and (100 - 15) / 2 = 42.5 cuts to 42. Boundaries at
        // offsets 0, 2, 3, 5 (i * 1.5 rounded half up) give column 0 two pixels, column 1 one and
        // column 2 two.
        QTest::newRow("zoom 150, offset 1") << fractional << QPoint(43, 43) << QPoint(0, 0);
        QTest::newRow("zoom 150, offset 2") << fractional << QPoint(44, 44) << QPoint(1, 1);
        QTest::newRow("zoom 150, offset 3") << fractional << QPoint(45, 45) << QPoint(2, 2);

        // These are the largest scroll positions; 3276699200 / 100000 = 32766.99 lies in the last
        // column, so the far client corner lands on 32766.
        const Case huge{32767, 32767, 1e7, {800, 600}, 3276699200, 3276699400};
        QTest::newRow("zoom 10 million percent at the end: last pixel")
            << huge << QPoint(799, 599) << QPoint(32766, 32766);
    }

    void pointToPixel() {
        QFETCH(Case, view);
        QFETCH(QPoint, point);
        QFETCH(QPoint, pixel);
        QCOMPARE(view.layout().pixelAt(point), pixel);
    }

    // What a screen pixel shows must be what a click there paints: every screen pixel of a
    // pixel's rect converts back to that pixel, and the rects tile the drawn picture.
    void pixelRectsMatchPointToPixel_data() {
        // The rows cover whole square sizes, fractional ones (6.88, 1.5, 0.375), squares under one
        // screen pixel while scrolled, and the end of the scroll range.
        QTest::addColumn<Case>("view");
        QTest::newRow("600 centred") << Case{32, 16, 600, {400, 300}, 0, 0};
        QTest::newRow("688 centred") << Case{32, 16, 688, {400, 300}, 0, 0};
        QTest::newRow("150 centred") << Case{37, 21, 150, {400, 300}, 0, 0};
        QTest::newRow("37.5 centred") << Case{300, 200, 37.5, {400, 300}, 0, 0};
        QTest::newRow("20 scrolled") << Case{32767, 32767, 20, {300, 200}, 1234, 777};
        QTest::newRow("1234.5 scrolled") << Case{32767, 32767, 1234.5, {300, 200}, 98765, 4321};
        QTest::newRow("600 at the end") << Case{100, 100, 600, {500, 500}, 100, 100};
    }

    void pixelRectsMatchPointToPixel() {
        QFETCH(Case, view);
        const ViewLayout layout = view.layout();
        const QRect picture = layout.pictureRect();
        int expectedLeft = picture.left();
        // Walks the first visible row's columns: each pixelRect must start where the previous one
        // ended, and every screen x inside it must convert back to that column.
        for (int c = layout.firstColumn(); c < layout.firstColumn() + layout.visibleColumns(); ++c) {
            const QRect square = layout.pixelRect(c, layout.firstRow());
            QCOMPARE(square.left(), expectedLeft);
            expectedLeft = square.left() + square.width();
            for (int x = square.left(); x <= square.right(); ++x)
                QCOMPARE(layout.columnAt(x), c);
        }
        // The squares' widths must add up to the drawn picture, so there is no gap or overlap at
        // either end.
        QCOMPARE(expectedLeft, picture.left() + picture.width());
        int expectedTop = picture.top();
        // The same walk down the first visible column, for rows.
        for (int r = layout.firstRow(); r < layout.firstRow() + layout.visibleRows(); ++r) {
            const QRect square = layout.pixelRect(layout.firstColumn(), r);
            QCOMPARE(square.top(), expectedTop);
            expectedTop = square.top() + square.height();
            for (int y = square.top(); y <= square.bottom(); ++y)
                QCOMPARE(layout.rowAt(y), r);
        }
        QCOMPARE(expectedTop, picture.top() + picture.height());
    }

    // The grid shows only when the flag is set, the zoom is at least 400 with no rounding (399.99
    // fails), and the matrix has more than one pixel across or down; a 1 x 1 matrix has no grid at
    // any zoom.
    void gridRule_data() {
        QTest::addColumn<bool>("flag");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("shown");
        QTest::newRow("start-up") << true << 600.0 << 32 << 16 << true;
        QTest::newRow("flag off") << false << 600.0 << 32 << 16 << false;
        QTest::newRow("zoom 400") << true << 400.0 << 32 << 16 << true;
        QTest::newRow("zoom 399") << true << 399.0 << 32 << 16 << false;
        QTest::newRow("zoom 399.99") << true << 399.99 << 32 << 16 << false;
        QTest::newRow("zoom 100") << true << 100.0 << 32 << 16 << false;
        QTest::newRow("1x1 at 600") << true << 600.0 << 1 << 1 << false;
        QTest::newRow("1x1 at 5000") << true << 5000.0 << 1 << 1 << false;
        QTest::newRow("2x1") << true << 600.0 << 2 << 1 << true;
        QTest::newRow("1x2") << true << 600.0 << 1 << 2 << true;
    }

    void gridRule() {
        QFETCH(bool, flag);
        QFETCH(double, zoom);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, shown);
        QCOMPARE(ViewLayout::gridShown(flag, zoom, width, height), shown);
        // The member form takes zoom and size from the layout and must agree with the static form.
        QCOMPARE(ViewLayout(width, height, zoom, QSize(400, 300)).gridShown(flag), shown);
    }

    // Line i sits at the picture's left or top plus i * drawn size / count, rounded half up; index
    // 0 and index count are the picture's edges.
    void gridLinePositions_data() {
        QTest::addColumn<Case>("view");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("position");

        const Case start{32, 16, 600, {400, 300}, 0, 0};
        // At 600 the lines are 6 apart: 104 + 6 = 110, and the right edge is 104 + 192 = 296.
        QTest::newRow("600: left edge") << start << true << 0 << 104;
        QTest::newRow("600: line 1") << start << true << 1 << 110;
        QTest::newRow("600: right edge") << start << true << 32 << 296;
        QTest::newRow("600: bottom edge") << start << false << 16 << 198;
        // 688: drawn 221 x 111 from (89, 94); positions left + i * 221 / 32, rounded.
        const Case fractional{32, 16, 688, {400, 300}, 0, 0};
        QTest::newRow("688: line 1 (6.91)") << fractional << true << 1 << 96;
        QTest::newRow("688: line 16 (110.5, half up)") << fractional << true << 16 << 200;
        QTest::newRow("688: line 31 (214.09)") << fractional << true << 31 << 303;
        QTest::newRow("688: right edge") << fractional << true << 32 << 310;
        QTest::newRow("688: row line 1 (6.94)") << fractional << false << 1 << 101;
        QTest::newRow("688: bottom edge") << fractional << false << 16 << 205;
        // 450 scrolled: 178 visible columns drawn 801 wide, 4.5 a line.
        const Case scrolled{32767, 32767, 450, {800, 600}, 0, 0};
        QTest::newRow("450 scrolled: line 1 (4.5)") << scrolled << true << 1 << 5;
        QTest::newRow("450 scrolled: line 2 (9)") << scrolled << true << 2 << 9;
        QTest::newRow("450 scrolled: last line") << scrolled << true << 178 << 801;
    }

    void gridLinePositions() {
        QFETCH(Case, view);
        QFETCH(bool, vertical);
        QFETCH(int, index);
        QFETCH(int, position);
        const ViewLayout layout = view.layout();
        // Asks for the lines falling within a one-pixel span; the pair returned is an inclusive
        // index range.
        QCOMPARE(vertical ? layout.verticalLine(index) : layout.horizontalLine(index), position);
        // The lines a painter asks for around that position include it.
        const auto [first, last] = vertical ? layout.verticalLinesWithin(position, position)
                                            : layout.horizontalLinesWithin(position, position);
        QVERIFY(first <= index && index <= last);
    }

    void fullyVisibleMatrixHasALineAtEveryBoundary() {
        const ViewLayout layout(32, 16, 600, QSize(400, 300));
        QCOMPARE(layout.visibleColumns(), 32); // 33 vertical lines
        QCOMPARE(layout.visibleRows(), 16);    // 17 horizontal lines
        // The inclusive pair (0, 32) covers both outer edges, 33 lines for 32 columns, because the
        // picture 104 .. 296 lies within 0 .. 399.
        QCOMPARE(layout.verticalLinesWithin(0, 399), qMakePair(0, 32));
    }

    // The new position is the pixel under the client centre times the new square size, minus half
    // the client, cut toward zero and then limited to 0 .. the new range.
    void zoomKeepsTheCentre_data() {
        QTest::addColumn<Case>("view");
        QTest::addColumn<double>("newZoom");
        QTest::addColumn<qint64>("scrollX");
        QTest::addColumn<qint64>("scrollY");

        // Centre pixel (400 + 1000, 300 + 2000) at 100; at 600: 1400 * 6 - 400, 2300 * 6 - 300.
        QTest::newRow("100 to 600, scrolled")
            << Case{32767, 32767, 100, {800, 600}, 1000, 2000} << 600.0 << qint64(8000) << qint64(13500);
        // At 600 the centre shows pixel (66.7, 50); at 100 that asks for 66.7 - 400 and 50 - 300,
        // both negative, so both positions limit to 0.
        QTest::newRow("600 to 100 at the origin: limited to 0")
            << Case{32767, 32767, 600, {800, 600}, 0, 0} << 100.0 << qint64(0) << qint64(0);
        // At the end at 600 the centre shows pixel (32700.67, 32717), rounded 32701 and 32717;
        // at 500 that asks for 163105 and 163285, beyond the largest positions 163035 and 163235.
        QTest::newRow("600 to 500 at the end: limited to the largest")
            << Case{32767, 32767, 600, {800, 600}, 195802, 196002} << 500.0 << qint64(163035)
            << qint64(163235);
        // At 700 the 224 x 112 picture still fits in 400 x 300, so both directions stay centred at
        // scroll 0.
        QTest::newRow("centred stays centred")
            << Case{32, 16, 600, {400, 300}, 0, 0} << 700.0 << qint64(0) << qint64(0);
        // Centre pixel (200 - 104) / 6 = 16 and (150 - 102) / 6 = 8: 16 * 20 - 200, 8 * 20 - 150.
        QTest::newRow("centred to scrolled")
            << Case{32, 16, 600, {400, 300}, 0, 0} << 2000.0 << qint64(120) << qint64(10);
        // 200 * 1.337 - 100 = 167.4, cut to 167.
        QTest::newRow("fractional result cut")
            << Case{1000, 1000, 100, {201, 201}, 100, 100} << 133.7 << qint64(167) << qint64(167);
        // Centre pixel (400 * 5, 300 * 5): 2000 * 0.3 - 400 and 1500 * 0.3 - 300.
        QTest::newRow("from 20") << Case{32767, 32767, 20, {800, 600}, 0, 0} << 30.0 << qint64(200)
                                 << qint64(150);
    }

    void zoomKeepsTheCentre() {
        QFETCH(Case, view);
        QFETCH(double, newZoom);
        QFETCH(qint64, scrollX);
        QFETCH(qint64, scrollY);
        const ViewLayout layout = view.layout();
        // scrollAfterZoom gives the positions alone; zoomed must build a layout that carries the
        // new zoom and those same positions.
        QCOMPARE(layout.scrollAfterZoom(newZoom), qMakePair(scrollX, scrollY));
        const ViewLayout after = layout.zoomed(newZoom);
        QCOMPARE(after.zoom(), newZoom);
        QCOMPARE(after.scrollX(), scrollX);
        QCOMPARE(after.scrollY(), scrollY);
    }

    // Away from the limits the pixel at the centre stays there, within a pixel.
    void centrePixelStays() {
        // The centre shows pixel (10066, 15050), and at every zoom tried its new positions stay
        // within range, so limiting plays no part; the one-pixel tolerance allows for the cutting
        // of fractional positions.
        const ViewLayout before(32767, 32767, 600, QSize(800, 600), 60000, 90000);
        const QPoint centre(400, 300);
        const QPoint pixel = before.pixelAt(centre);
        for (double zoom : {100.0, 552.0, 648.0, 1234.5, 20.0}) {
            const QPoint after = before.zoomed(zoom).pixelAt(centre);
            QVERIFY2(qAbs(after.x() - pixel.x()) <= 1 && qAbs(after.y() - pixel.y()) <= 1,
                     qPrintable(QStringLiteral("zoom %1: (%2, %3) against (%4, %5)")
                                    .arg(zoom)
                                    .arg(after.x())
                                    .arg(after.y())
                                    .arg(pixel.x())
                                    .arg(pixel.y())));
        }
    }

    // The step is 8 percent of the zoom rounded to nearest, at least 1, with no cap: 619 * 0.08 =
    // 49.52 gives 50, and 5 * 0.08 = 0.4 gives 1.
    void wheelStep_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("step");
        QTest::newRow("600") << 600.0 << 48.0;
        QTest::newRow("100") << 100.0 << 8.0;
        QTest::newRow("606 rounds down (48.48)") << 606.0 << 48.0;
        QTest::newRow("619 rounds up (49.52)") << 619.0 << 50.0;
        QTest::newRow("20 (1.6)") << 20.0 << 2.0;
        QTest::newRow("10 (0.8)") << 10.0 << 1.0;
        QTest::newRow("5: at least 1") << 5.0 << 1.0;
        QTest::newRow("1: at least 1") << 1.0 << 1.0;
        QTest::newRow("no upper limit") << 1e12 << 8e10;
    }

    void wheelStep() {
        QFETCH(double, zoom);
        QFETCH(double, step);
        QCOMPARE(ViewLayout::wheelStep(zoom), step);
    }

    // The keyboard's cell cursor stays on the matrix.
    void movedCell_data() {
        // The cell is limited to the matrix, then moved, then limited again, as the shrunk row
        // shows: 40 first becomes 7, and 7 - 1 is 6.
        QTest::addColumn<QPoint>("cell");
        QTest::addColumn<QPoint>("by");
        QTest::addColumn<QSize>("matrix");
        QTest::addColumn<QPoint>("to");
        QTest::newRow("right") << QPoint(3, 2) << QPoint(1, 0) << QSize(32, 16) << QPoint(4, 2);
        QTest::newRow("up") << QPoint(3, 2) << QPoint(0, -1) << QSize(32, 16) << QPoint(3, 1);
        QTest::newRow("stops at the left edge")
            << QPoint(0, 5) << QPoint(-1, 0) << QSize(32, 16) << QPoint(0, 5);
        QTest::newRow("stops at the bottom edge")
            << QPoint(4, 15) << QPoint(0, 1) << QSize(32, 16) << QPoint(4, 15);
        // 4 + INT_MAX overflows an int; the corner (31, 0) is expected, so the move must be
        // limited without wrapping.
        QTest::newRow("a long way, to the corner")
            << QPoint(4, 4) << QPoint(INT_MAX, INT_MIN) << QSize(32, 16) << QPoint(31, 0);
        QTest::newRow("outside a shrunk matrix")
            << QPoint(40, 20) << QPoint(-1, 0) << QSize(8, 8) << QPoint(6, 7);
        // With no columns or rows the result is (0, 0), whatever the move.
        QTest::newRow("empty matrix") << QPoint(2, 2) << QPoint(1, 1) << QSize(0, 0) << QPoint(0, 0);
    }
    void movedCell() {
        QFETCH(QPoint, cell);
        QFETCH(QPoint, by);
        QFETCH(QSize, matrix);
        QFETCH(QPoint, to);
        QCOMPARE(ViewLayout::movedCell(cell, by.x(), by.y(), matrix.width(), matrix.height()), to);
    }

    // The scroll that brings the cursor's cell into view: none while it shows whole, the least
    // movement otherwise, and the cell then shows whole.
    void scrollShowing_data() {
        QTest::addColumn<Case>("layout");
        QTest::addColumn<QPoint>("cell");
        QTest::addColumn<qint64>("scrollX");
        QTest::addColumn<qint64>("scrollY");
        // 100 columns at 600 % in 300 pixels: 50 columns show whole.
        QTest::newRow("centred: no scroll")
            << Case{32, 16, 600, {400, 200}, 0, 0} << QPoint(31, 15) << qint64(0) << qint64(0);
        // Scroll 60 makes column 10 the first; columns 10 .. 59 show whole, so column 20 needs no
        // movement.
        QTest::newRow("in view: unchanged")
            << Case{100, 10, 600, {300, 60}, 60, 0} << QPoint(20, 5) << qint64(60) << qint64(0);
        // Column 50 ends at 51 * 6 = 306, so the least scroll that brings its right edge to 300 is
        // 6.
        QTest::newRow("past the right: last whole")
            << Case{100, 10, 600, {300, 60}, 0, 0} << QPoint(50, 0) << qint64(6) << qint64(0);
        // Column 10 starts at 10 * 6 = 60, and the scroll moves back to its left edge.
        QTest::newRow("before the left: first")
            << Case{100, 10, 600, {300, 60}, 120, 0} << QPoint(10, 0) << qint64(60) << qint64(0);
        // Column 99 ends at 600, which asks for 300, the largest position, 600 - 300.
        QTest::newRow("the last column: the end")
            << Case{100, 10, 600, {300, 60}, 0, 0} << QPoint(99, 0) << qint64(300) << qint64(0);
        // Row 70 ends at 71 * 6 = 426; minus the 300 high client gives 126.
        QTest::newRow("rows too") << Case{10, 100, 600, {60, 300}, 0, 0} << QPoint(0, 70) << qint64(0)
                                  << qint64(126);
        // At 2.5 screen pixels a column, column 45 ends at 46 * 2.5 = 115; minus 100 gives 15.
        QTest::newRow("fractional zoom")
            << Case{100, 10, 250, {100, 25}, 0, 0} << QPoint(45, 0) << qint64(15) << qint64(0);
    }
    void scrollShowing() {
        QFETCH(Case, layout);
        QFETCH(QPoint, cell);
        QFETCH(qint64, scrollX);
        QFETCH(qint64, scrollY);
        const ViewLayout before = layout.layout();
        const auto [x, y] = before.scrollShowing(cell.x(), cell.y());
        QCOMPARE(x, scrollX);
        QCOMPARE(y, scrollY);
        // Rebuilds the layout at the returned positions and checks that the cell's rect lies
        // inside the client, so it shows whole.
        const ViewLayout after(layout.width, layout.height, layout.zoom, layout.client, x, y);
        const QRect shown = after.pixelRect(cell.x(), cell.y());
        QVERIFY2(QRect(QPoint(0, 0), layout.client).contains(shown), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                                    .arg(shown.x())
                                                                                    .arg(shown.y())
                                                                                    .arg(shown.width())
                                                                                    .arg(shown.height())));
    }
};

// QTEST_APPLESS_MAIN runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TestViewLayout)
#include "tst_viewlayout.moc"
