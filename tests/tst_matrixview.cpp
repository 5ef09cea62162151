// The matrix view as a widget on the offscreen platform: what its mouse signals carry, focus and
// the wheel, what it shows at known screen points, and what a changed pixel repaints.

#include "TestPictures.h"
#include "matrix/MatrixBitmap.h"
#include "matrix/view/MatrixView.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <climits>

using namespace bitloom;
using testpics::picture;

namespace {

const QRgb kBackground = qRgb(42, 42, 42);
const QRgb kGrid = qRgb(128, 128, 128);

QRgb shown(Color c) {
    return qRgb(red(c), green(c), blue(c));
}

// Collects the regions the viewport is asked to paint.
class PaintRecorder : public QObject {
public:
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// A window with the view and a line edit beside it, shown and active; the view's client area is
// 400 x 300 while the picture fits.
struct Window {
    QWidget window;
    QLineEdit* edit;
    MatrixView* view;

    explicit Window(MatrixBitmap* bitmap, double zoom = 600, bool grid = true) {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        edit = new QLineEdit(&window);
        view = new MatrixView(&window);
        view->setFixedSize(400, 300);
        layout->addWidget(edit);
        layout->addWidget(view);
        view->setBitmap(bitmap);
        view->setGridVisible(grid);
        view->setZoom(zoom);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QApplication::processEvents();
    }

    QImage grab() const { return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

void sendWheel(QWidget* target, QPoint at, int delta) {
    QWheelEvent wheel(QPointF(at), QPointF(target->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

} // namespace

class TestMatrixView : public QObject {
    Q_OBJECT

private slots:
    void mouseSignalsCarryClientPositions() {
        MatrixBitmap bitmap(32, 16);
        Window w(&bitmap);
        QWidget* client = w.view->viewport();
        QSignalSpy pressed(w.view, &MatrixView::mousePressed);
        QSignalSpy moved(w.view, &MatrixView::mouseMoved);
        QSignalSpy released(w.view, &MatrixView::mouseReleased);

        QTest::mouseMove(client, QPoint(120, 110));
        QTRY_COMPARE(moved.count(), 1); // tracked with no button held
        QCOMPARE(moved.at(0).at(0).toPoint(), QPoint(120, 110));

        QTest::mousePress(client, Qt::RightButton, {}, QPoint(110, 108));
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(pressed.at(0).at(0).value<Qt::MouseButton>(), Qt::RightButton);
        QCOMPARE(pressed.at(0).at(1).toPoint(), QPoint(110, 108));
        QCOMPARE(w.view->pixelAt(pressed.at(0).at(1).toPoint()), QPoint(1, 1));

        QTest::mouseMove(client, QPoint(3, 4));
        QTRY_COMPARE(moved.count(), 2); // and with one held
        QCOMPARE(moved.at(1).at(0).toPoint(), QPoint(3, 4));

        QTest::mouseRelease(client, Qt::RightButton, {}, QPoint(3, 4));
        QCOMPARE(released.count(), 1);
        QCOMPARE(released.at(0).at(0).value<Qt::MouseButton>(), Qt::RightButton);
        QCOMPARE(released.at(0).at(1).toPoint(), QPoint(3, 4));

        // The second press of a double click (a double-click event alone) is a press as well.
        QTest::mouseDClick(client, Qt::LeftButton, {}, QPoint(200, 150));
        QCOMPARE(pressed.count(), 2);
        QCOMPARE(pressed.at(1).at(0).value<Qt::MouseButton>(), Qt::LeftButton);
        QCOMPARE(pressed.at(1).at(1).toPoint(), QPoint(200, 150));
        QTest::mouseRelease(client, Qt::LeftButton, {}, QPoint(200, 150));
    }

    void pressTakesTheFocus() {
        MatrixBitmap bitmap(32, 16);
        Window w(&bitmap);
        w.edit->setFocus();
        QTRY_VERIFY(w.edit->hasFocus());
        QSignalSpy pressed(w.view, &MatrixView::mousePressed);
        QTest::mousePress(w.view->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(w.view->hasFocus());
        QCOMPARE(pressed.count(), 1);
        QTest::mouseRelease(w.view->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    }

    void wheelZoomsTheFocusedView_data() {
        QTest::addColumn<bool>("focused");
        QTest::addColumn<int>("delta");
        QTest::addColumn<double>("zoom");
        QTest::newRow("away from the user: out by 48") << true << 120 << 552.0;
        QTest::newRow("towards the user: in by 48") << true << -120 << 648.0;
        QTest::newRow("one step per message, whatever its size") << true << 15 << 552.0;
        QTest::newRow("not focused: nothing") << false << 120 << 600.0;
    }

    void wheelZoomsTheFocusedView() {
        QFETCH(bool, focused);
        QFETCH(int, delta);
        QFETCH(double, zoom);
        MatrixBitmap bitmap(32, 16);
        Window w(&bitmap);
        if (focused)
            w.view->setFocus();
        else
            w.edit->setFocus();
        QTRY_COMPARE(w.view->hasFocus(), focused);
        sendWheel(w.view->viewport(), QPoint(200, 150), delta);
        QCOMPARE(w.view->zoom(), zoom);
    }

    void zoomOfZeroOrLessIsIgnored() {
        MatrixBitmap bitmap(2000, 2000);
        Window w(&bitmap);
        w.view->horizontalScrollBar()->setValue(3000);
        const qint64 scroll = w.view->viewLayout().scrollX();
        QCOMPARE(scroll, qint64(3000));
        for (double zoom : {0.0, -20.0, 600.0}) {
            w.view->setZoom(zoom);
            QCOMPARE(w.view->zoom(), 600.0);
            QCOMPARE(w.view->viewLayout().scrollX(), scroll);
        }
    }

    // Scroll bars show as needed, in either direction, and cover the layout's range.
    void scrollBarsAsNeeded_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("across");
        QTest::addColumn<bool>("down");
        QTest::newRow("start-up picture fits") << 32 << 16 << 600.0 << false << false;
        QTest::newRow("wide") << 100 << 16 << 600.0 << true << false;
        QTest::newRow("tall") << 16 << 100 << 600.0 << false << true;
        QTest::newRow("both") << 32 << 16 << 3000.0 << true << true;
        QTest::newRow("largest matrix at 20") << 32767 << 32767 << 20.0 << true << true;
    }

    void scrollBarsAsNeeded() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(double, zoom);
        QFETCH(bool, across);
        QFETCH(bool, down);
        MatrixBitmap bitmap(width, height);
        Window w(&bitmap, zoom);
        QTRY_COMPARE(w.view->horizontalScrollBar()->isVisible(), across);
        QTRY_COMPARE(w.view->verticalScrollBar()->isVisible(), down);
        const ViewLayout layout = w.view->viewLayout();
        QCOMPARE(layout.clientSize(), w.view->viewport()->size());
        QCOMPARE(qint64(w.view->horizontalScrollBar()->maximum()), layout.maxScrollX());
        QCOMPARE(qint64(w.view->verticalScrollBar()->maximum()), layout.maxScrollY());
    }

    // Known screen points of a 4 x 3 picture at 600, centred in 400 x 300 from (188, 141).
    void showsPixelsAndGridAtKnownPoints_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("grid");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QRgb>("colour");
        const QRgb ink = qRgb(0, 0, 0), paper = qRgb(255, 255, 255);
        QTest::newRow("background") << 600.0 << true << QPoint(5, 5) << kBackground;
        QTest::newRow("ink (0, 0)") << 600.0 << true << QPoint(191, 144) << ink;
        QTest::newRow("paper (1, 0)") << 600.0 << true << QPoint(197, 144) << paper;
        QTest::newRow("ink (3, 2)") << 600.0 << true << QPoint(209, 156) << ink;
        QTest::newRow("ink (3, 2), last screen pixel") << 600.0 << true << QPoint(211, 158) << ink;
        QTest::newRow("grid: left edge") << 600.0 << true << QPoint(188, 150) << kGrid;
        QTest::newRow("grid: between columns 1 and 2") << 600.0 << true << QPoint(200, 144) << kGrid;
        QTest::newRow("grid: right edge, outside the last column")
            << 600.0 << true << QPoint(212, 150) << kGrid;
        QTest::newRow("grid: bottom edge") << 600.0 << true << QPoint(190, 159) << kGrid;
        QTest::newRow("grid off: the pixel shows") << 600.0 << false << QPoint(200, 144) << paper;
        QTest::newRow("grid off: right edge is background")
            << 600.0 << false << QPoint(212, 150) << kBackground;
        // 399: the picture is 16 x 12 from (192, 144), each pixel 4 screen pixels, no lines.
        QTest::newRow("zoom 399: no lines") << 399.0 << true << QPoint(192, 144) << ink;
        QTest::newRow("zoom 399: paper (1, 0)") << 399.0 << true << QPoint(196, 145) << paper;
        QTest::newRow("zoom 400: lines again") << 400.0 << true << QPoint(192, 144) << kGrid;
    }

    void showsPixelsAndGridAtKnownPoints() {
        QFETCH(double, zoom);
        QFETCH(bool, grid);
        QFETCH(QPoint, point);
        QFETCH(QRgb, colour);
        MatrixBitmap bitmap = picture({
            "#..#",
            ".#..",
            "#..#",
        });
        Window w(&bitmap, zoom, grid);
        const QImage image = w.grab();
        QCOMPARE(image.size(), QSize(400, 300));
        QCOMPARE(QColor(image.pixel(point)), QColor(colour));
    }

    // Every screen pixel of the picture shows the matrix pixel that a click there gives, in every
    // storage form, centred and scrolled, at zooms below 100, fractional and large.
    void everyScreenPixelShowsThePixelUnderIt_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("form"); // 0 one-bit, 1 after Generate (two-colour plane), 2 colour
        QTest::addColumn<QPoint>("scroll");
        QTest::newRow("32x16 at 600") << 32 << 16 << 600.0 << 0 << QPoint();
        QTest::newRow("32x16 at 688, generated") << 32 << 16 << 688.0 << 1 << QPoint();
        QTest::newRow("33x9 at 150, colour") << 33 << 9 << 150.0 << 2 << QPoint();
        QTest::newRow("4000x3000 at 20") << 4000 << 3000 << 20.0 << 0 << QPoint(37, 51);
        QTest::newRow("4000x3000 at 37.5, generated") << 4000 << 3000 << 37.5 << 1 << QPoint(100, 3);
        QTest::newRow("1500x1200 at 600, scrolled") << 1500 << 1200 << 600.0 << 0 << QPoint(5003, 2999);
        QTest::newRow("300x300 at 2345, colour, scrolled") << 300 << 300 << 2345.0 << 2 << QPoint(4321, 1234);
        QTest::newRow("300x300 at 100000, scrolled") << 300 << 300 << 100000.0 << 0 << QPoint(123456, 254321);
    }

    void everyScreenPixelShowsThePixelUnderIt() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(double, zoom);
        QFETCH(int, form);
        QFETCH(QPoint, scroll);
        MatrixBitmap bitmap = testpics::randomPicture(width, height, 7);
        if (form == 1)
            bitmap.ConvertTo(16);
        if (form == 2) {
            bitmap.forceColorStorage();
            bitmap.SetPixel(0, 0, rgb(10, 200, 30));
        }
        Window w(&bitmap, zoom, false);
        QTRY_VERIFY(w.view->viewLayout().maxScrollX() >= scroll.x());
        QTRY_VERIFY(w.view->viewLayout().maxScrollY() >= scroll.y());
        w.view->horizontalScrollBar()->setValue(scroll.x());
        w.view->verticalScrollBar()->setValue(scroll.y());
        QApplication::processEvents();
        const ViewLayout layout = w.view->viewLayout();
        QCOMPARE(layout.scrollX(), qint64(scroll.x()));
        QCOMPARE(layout.scrollY(), qint64(scroll.y()));
        const QImage image = w.grab();
        const QRect picture = layout.pictureRect() & image.rect();
        int wrong = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QPoint pixel = layout.pixelAt(QPoint(x, y));
                const bool inside = picture.contains(x, y);
                if (inside) {
                    QVERIFY(pixel.x() >= 0 && pixel.x() < width && pixel.y() >= 0 && pixel.y() < height);
                    if (image.pixel(x, y) != shown(bitmap.GetPixel(pixel.x(), pixel.y())))
                        ++wrong;
                }
            }
        }
        QCOMPARE(wrong, 0);
    }

    void updatePixelRepaintsOnlyItsSquare_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPoint>("pixel");
        QTest::newRow("600, inside") << 600.0 << QPoint(5, 3);
        QTest::newRow("600, corner") << 600.0 << QPoint(0, 0);
        QTest::newRow("688, last") << 688.0 << QPoint(31, 15);
        QTest::newRow("100") << 100.0 << QPoint(17, 9);
    }

    void updatePixelRepaintsOnlyItsSquare() {
        QFETCH(double, zoom);
        QFETCH(QPoint, pixel);
        MatrixBitmap bitmap(32, 16);
        Window w(&bitmap, zoom, true);
        PaintRecorder recorder;
        w.view->viewport()->installEventFilter(&recorder);
        QApplication::processEvents();
        recorder.painted = QRegion();

        bitmap.SetPixel(pixel.x(), pixel.y(), kBlack);
        w.view->updatePixel(pixel.x(), pixel.y());
        QTRY_VERIFY(!recorder.painted.isEmpty());
        const QRect square = w.view->viewLayout().pixelRect(pixel.x(), pixel.y());
        const QRect bounds = recorder.painted.boundingRect();
        QVERIFY2(square.adjusted(-1, -1, 1, 1).contains(bounds),
                 qPrintable(QStringLiteral("painted %1,%2 %3x%4")
                                .arg(bounds.x())
                                .arg(bounds.y())
                                .arg(bounds.width())
                                .arg(bounds.height())));
        QVERIFY(bounds.contains(square));
        const QImage image = w.grab();
        QCOMPARE(QColor(image.pixel(square.center())), QColor(Qt::black));

        // Outside the matrix nothing is painted and nothing fails.
        recorder.painted = QRegion();
        w.view->updatePixel(-1, 0);
        w.view->updatePixel(32, 16);
        QApplication::processEvents();
        QVERIFY(recorder.painted.isEmpty());
        w.view->viewport()->removeEventFilter(&recorder);
    }

    // A matrix changed as a whole is laid out again: new size, new scroll range, new pixels.
    void updateImageAfterResize() {
        MatrixBitmap bitmap(32, 16);
        Window w(&bitmap);
        QVERIFY(!w.view->horizontalScrollBar()->isVisible());
        bitmap.setSize(200, 16);
        bitmap.Negative();
        w.view->updateImage();
        QTRY_VERIFY(w.view->horizontalScrollBar()->isVisible());
        const ViewLayout layout = w.view->viewLayout();
        QCOMPARE(layout.matrixWidth(), 200);
        QCOMPARE(qint64(w.view->horizontalScrollBar()->maximum()), layout.maxScrollX());
        const QImage image = w.grab();
        QCOMPARE(QColor(image.pixel(layout.pixelRect(0, 0).center())), QColor(Qt::black));
    }

    // A zoom in a scrolled view keeps the pixel at the centre of the client area there.
    void zoomKeepsTheCentrePixel() {
        MatrixBitmap bitmap(2000, 2000);
        Window w(&bitmap);
        w.view->horizontalScrollBar()->setValue(4000);
        w.view->verticalScrollBar()->setValue(5000);
        const QPoint centre(w.view->viewport()->width() / 2, w.view->viewport()->height() / 2);
        const QPoint before = w.view->pixelAt(centre);
        w.view->setZoom(1000);
        QApplication::processEvents();
        const QPoint after = w.view->pixelAt(centre);
        QVERIFY(qAbs(after.x() - before.x()) <= 1);
        QVERIFY(qAbs(after.y() - before.y()) <= 1);
        QCOMPARE(qint64(w.view->horizontalScrollBar()->value()), w.view->viewLayout().scrollX());
    }

    // Beyond an int of screen pixels the scroll bars move in coarser steps, and their ends are
    // still the picture's ends.
    void hugeZoomScrollsToBothEnds() {
        MatrixBitmap bitmap(32767, 32767);
        bitmap.SetPixel(32766, 32766, kBlack);
        Window w(&bitmap, 1e7, false);
        QTRY_VERIFY(w.view->horizontalScrollBar()->isVisible());
        QScrollBar* across = w.view->horizontalScrollBar();
        QScrollBar* down = w.view->verticalScrollBar();
        across->setValue(across->maximum());
        down->setValue(down->maximum());
        QApplication::processEvents();
        const ViewLayout layout = w.view->viewLayout();
        QVERIFY(layout.maxScrollX() > INT_MAX);
        QCOMPARE(layout.scrollX(), layout.maxScrollX());
        QCOMPARE(layout.scrollY(), layout.maxScrollY());
        const QPoint corner(w.view->viewport()->width() - 1, w.view->viewport()->height() - 1);
        QCOMPARE(w.view->pixelAt(corner), QPoint(32766, 32766));
        QCOMPARE(QColor(w.grab().pixel(corner)), QColor(Qt::black));
        across->setValue(0);
        QApplication::processEvents();
        QCOMPARE(w.view->pixelAt(QPoint(0, 0)), QPoint(0, 32766));
    }

    // The keyboard's cell cursor: the arrows, Home and End move it within the matrix, Space and
    // Shift+Space report the cell with ink or background, a screen reader reads the cell, the
    // cursor shows while the view has the focus, and a cell out of view scrolls in.
    void cellCursorByKeys() {
        MatrixBitmap bitmap(32, 16);
        bitmap.SetPixel(2, 1, kBlack);
        Window w(&bitmap, 600, false);
        w.view->setFocus();
        QTRY_VERIFY(w.view->hasFocus());
        QSignalSpy moved(w.view, &MatrixView::cursorMoved);
        QSignalSpy painted(w.view, &MatrixView::cellKeyPressed);
        QCOMPARE(w.view->cursorCell(), QPoint(0, 0));
        QTest::keyClick(w.view, Qt::Key_Right);
        QTest::keyClick(w.view, Qt::Key_Right);
        QTest::keyClick(w.view, Qt::Key_Down);
        QCOMPARE(w.view->cursorCell(), QPoint(2, 1));
        QCOMPARE(moved.count(), 3);
        QCOMPARE(moved.last().at(0).toPoint(), QPoint(2, 1));
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w.view);
        QCOMPARE(face->text(QAccessible::Description), QStringLiteral("Column 3 of 32, row 2 of 16: ink"));
        QTest::keyClick(w.view, Qt::Key_Space);
        QTest::keyClick(w.view, Qt::Key_Space, Qt::ShiftModifier);
        QCOMPARE(painted.count(), 2);
        QCOMPARE(painted.at(0).at(0).toPoint(), QPoint(2, 1));
        QCOMPARE(painted.at(0).at(1).toBool(), true);
        QCOMPARE(painted.at(1).at(1).toBool(), false);
        // The frame shows in the cell while the view has the focus, and goes with the focus.
        const QPoint corner = w.view->viewLayout().pixelRect(2, 1).topLeft();
        QCOMPARE(QColor(w.grab().pixel(corner)), QColor(255, 140, 0));
        w.edit->setFocus();
        QTRY_VERIFY(w.edit->hasFocus());
        QCOMPARE(QColor(w.grab().pixel(corner)), QColor(Qt::black));
        w.view->setFocus();
        QTRY_VERIFY(w.view->hasFocus());
        // Kept within the matrix.
        QTest::keyClick(w.view, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(w.view->cursorCell(), QPoint(31, 15));
        QTest::keyClick(w.view, Qt::Key_Right);
        QTest::keyClick(w.view, Qt::Key_Down);
        QCOMPARE(w.view->cursorCell(), QPoint(31, 15));
        QTest::keyClick(w.view, Qt::Key_Home);
        QCOMPARE(w.view->cursorCell(), QPoint(0, 15));
        QCOMPARE(face->text(QAccessible::Description),
                 QStringLiteral("Column 1 of 32, row 16 of 16: background"));
        // A matrix wider than the view: the cursor's cell scrolls into view.
        w.view->setZoom(3000);
        QTest::keyClick(w.view, Qt::Key_End);
        const QRect cell = w.view->viewLayout().pixelRect(31, 15);
        QVERIFY(w.view->viewport()->rect().contains(cell));
        QVERIFY(w.view->horizontalScrollBar()->value() > 0);
        // A click puts the cursor on the cell clicked.
        const QPoint clicked =
            w.view->viewLayout().pixelRect(w.view->viewLayout().firstColumn() + 1, 14).center();
        QTest::mouseClick(w.view->viewport(), Qt::LeftButton, {}, clicked);
        QCOMPARE(w.view->cursorCell(), w.view->pixelAt(clicked));
    }

    void nullBitmapShowsTheBackground() {
        Window w(nullptr);
        const QImage image = w.grab();
        QCOMPARE(QColor(image.pixel(200, 150)), QColor(kBackground));
        w.view->updatePixel(0, 0);
        QCOMPARE(w.view->pixelAt(QPoint(200, 150)), QPoint(0, 0));
    }
};

QTEST_MAIN(TestMatrixView)
#include "tst_matrixview.moc"
