// The frame strip's geometry without a widget (which thumbnails are in view, the frame under a
// point, where a dragged frame lands, the scroll that shows a frame), its thumbnails, and the
// onion skin the matrix view lays under the current frame.

#include "TestPictures.h"
#include "matrix/MatrixBitmap.h"
#include "matrix/view/StripLayout.h"
#include "matrix/view/ViewLayout.h"
#include "matrix/view/ViewPainter.h"

#include <QTest>

using namespace bitloom;
using testpics::picture;

class TestFrameStrip : public QObject {
    Q_OBJECT

private slots:
    // Ten frames 40 wide with gaps of 6 in a strip 200 wide: cells at 6, 52, 98, ...
    void visibleFrames_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("scroll");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("effectiveScroll");
        QTest::newRow("start") << 10 << 0 << 0 << 4 << 0;
        QTest::newRow("scrolled into frame 2") << 10 << 100 << 2 << 6 << 100;
        QTest::newRow("at the end") << 10 << 266 << 5 << 9 << 266;
        QTest::newRow("past the end: held at the end") << 10 << 5000 << 5 << 9 << 266;
        QTest::newRow("negative: held at the start") << 10 << -30 << 0 << 4 << 0;
        QTest::newRow("fewer frames than room") << 2 << 0 << 0 << 1 << 0;
        QTest::newRow("no frames") << 0 << 0 << -1 << -1 << 0;
        // A marquee's thousands of frames: only the handful in view.
        QTest::newRow("65535 frames, far along") << 65535 << 46 * 40000 << 40000 << 40004 << 46 * 40000;
    }
    void visibleFrames() {
        QFETCH(int, count);
        QFETCH(int, scroll);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, effectiveScroll);
        const StripLayout strip(count, 40, 200, scroll);
        QCOMPARE(strip.scroll(), effectiveScroll);
        QCOMPARE(strip.firstVisible(), first);
        QCOMPARE(strip.lastVisible(), last);
    }

    void pointsAndDrops_data() {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("scroll");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("slot");
        QTest::newRow("left gap") << 2 << 0 << -1 << 0;
        QTest::newRow("left half of frame 0") << 10 << 0 << 0 << 0;
        QTest::newRow("right half of frame 0") << 30 << 0 << 0 << 1;
        QTest::newRow("gap after frame 0") << 49 << 0 << -1 << 1;
        QTest::newRow("first pixel of frame 1") << 52 << 0 << 1 << 1;
        QTest::newRow("scrolled: frame 3's left half") << 60 << 100 << 3 << 3;
        QTest::newRow("scrolled: frame 3's right half") << 70 << 100 << 3 << 4;
        QTest::newRow("past the last frame") << 199 << 266 << -1 << 10;
    }
    void pointsAndDrops() {
        QFETCH(int, x);
        QFETCH(int, scroll);
        QFETCH(int, index);
        QFETCH(int, slot);
        const StripLayout strip(10, 40, 200, scroll);
        QCOMPARE(strip.indexAt(x), index);
        QCOMPARE(strip.dropSlot(x), slot);
    }

    // A frame dropped into a slot ends where Animation::move puts it; the slots either side of it
    // leave it in place.
    void moveTargets() {
        QCOMPARE(StripLayout::moveTarget(0, 3), 2);
        QCOMPARE(StripLayout::moveTarget(4, 1), 1);
        QCOMPARE(StripLayout::moveTarget(2, 2), 2);
        QCOMPARE(StripLayout::moveTarget(2, 3), 2);
        QCOMPARE(StripLayout::moveTarget(9, 10), 9);
        QCOMPARE(StripLayout::moveTarget(0, 10), 9);
    }

    void scrollToShow() {
        QCOMPARE(StripLayout(10, 40, 200, 0).scrollToShow(6), 128);   // brought in from the right
        QCOMPARE(StripLayout(10, 40, 200, 100).scrollToShow(0), 0);   // from the left
        QCOMPARE(StripLayout(10, 40, 200, 100).scrollToShow(3), 100); // already in view: no move
        QCOMPARE(StripLayout(10, 40, 200, 0).scrollToShow(9), 266);
    }

    void cellWidths() {
        QCOMPARE(StripLayout::cellWidthFor(32, 16, 40), 80);
        QCOMPARE(StripLayout::cellWidthFor(8, 64, 40), StripLayout::kMinCellWidth);
        QCOMPARE(StripLayout::cellWidthFor(1000, 8, 40), StripLayout::kMaxCellWidth);
    }

    // Each thumbnail pixel shows the frame pixel under its centre, enlarged or reduced.
    void thumbnails() {
        const QImage big = frameThumbnail(picture({"#.", ".#"}), QSize(4, 4));
        const QRgb ink = qRgb(0, 0, 0), paper = qRgb(255, 255, 255);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                QCOMPARE(big.pixel(x, y), (x < 2) == (y < 2) ? ink : paper);
        const QImage small = frameThumbnail(picture({"..##..", "..##.."}), QSize(3, 1));
        QCOMPARE(small.pixel(0, 0), paper);
        QCOMPARE(small.pixel(1, 0), ink);
        QCOMPARE(small.pixel(2, 0), paper);
    }

    // The frame before shows lightly where this frame has background; its own ink stays black;
    // a frame of another size adds nothing.
    void onionSkin() {
        const MatrixBitmap current = picture({".#.."});
        const ViewLayout layout(4, 1, 100, QSize(4, 1), 0, 0);
        const QRect area = layout.pictureRect();
        QImage image = renderMatrixArea(current, layout, area);
        addOnionSkin(image, current, picture({"##.#"}), layout, area);
        const QRgb tint = onionSkinColor().rgb();
        QCOMPARE(image.pixel(0, 0), tint);
        QCOMPARE(image.pixel(1, 0), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(2, 0), qRgb(255, 255, 255));
        QCOMPARE(image.pixel(3, 0), tint);
        QImage other = renderMatrixArea(current, layout, area);
        addOnionSkin(other, current, picture({"###"}), layout, area);
        QCOMPARE(other, renderMatrixArea(current, layout, area));
    }

    // After Generate the frames are in its 16-colour form, whose background is no longer the
    // one-bit white: the skin still shows where the frame before has ink.
    void onionSkinAfterGenerate() {
        MatrixBitmap current = picture({".#.."});
        MatrixBitmap previous = picture({"##.#"});
        for (MatrixBitmap* frame : {&current, &previous}) {
            frame->ConvertToBWThreshold(-1);
            frame->ConvertTo(16, DitherMethod::ieOrdered);
        }
        const ViewLayout layout(4, 1, 100, QSize(4, 1), 0, 0);
        const QRect area = layout.pictureRect();
        QImage image = renderMatrixArea(current, layout, area);
        const QImage plain = image;
        addOnionSkin(image, current, previous, layout, area);
        const QRgb tint = onionSkinColor().rgb();
        QCOMPARE(image.pixel(0, 0), tint);
        QCOMPARE(image.pixel(1, 0), plain.pixel(1, 0));
        QCOMPARE(image.pixel(2, 0), plain.pixel(2, 0));
        QCOMPARE(image.pixel(3, 0), tint);
    }
};

QTEST_GUILESS_MAIN(TestFrameStrip)
#include "tst_framestrip.moc"
