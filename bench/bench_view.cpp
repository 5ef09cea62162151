// Speed of the matrix view: one whole repaint of its client area, and a mouse stroke.
//
// A repaint costs what is visible, never the whole matrix: the view builds only the screen pixels
// of the paint rectangle (one lookup in the bit plane each, enlarged rows copied from the row
// above) and draws the grid lines that cross it. So a 32767 x 32767 matrix should repaint in the
// same time as the start-up 32 x 16 one, at every zoom.
//
//   repaint/WxH/zoom/Z   the view's viewport (800 x 600) rendered into a QImage through its paint
//                        event, grid on; the 32767 x 32767 matrix is noise, scrolled to its middle
//   stroke/WxH           1000 mouse moves over the view, each one painting the pixel under the
//                        pointer and asking the view to repaint it (updatePixel), then processing
//                        the paint events, as the window's handler does at every move
//
// Figures: kpixel_shown, the client pixels painted per repaint, in thousands; paints, the paint
// events the viewport received per stroke (one per move when nothing is merged).
//
// Needs a QApplication; it runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "OffscreenApp.h"
#include "matrix/MatrixBitmap.h"
#include "matrix/view/MatrixView.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace {

using namespace bitloom;

constexpr int kClientWidth = 800;
constexpr int kClientHeight = 600;
constexpr int kStrokeMoves = 1000;

// Noise straight into the bit plane: a per-pixel fill of 32767 x 32767 would take far longer
// than the benchmark itself. Made once per size and shared by the cases (a stroke adds some ink).
MatrixBitmap* noise(int width, int height) {
    static std::map<std::pair<int, int>, std::unique_ptr<MatrixBitmap>> made;
    auto& bitmap = made[{width, height}];
    if (bitmap)
        return bitmap.get();
    bitmap = std::make_unique<MatrixBitmap>(width, height);
    QRandomGenerator random(42);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap->planeRow(y);
        for (int i = 0; i < bitmap->stride(); i += 4) {
            const quint32 bits = random.generate();
            for (int k = 0; k < 4 && i + k < bitmap->stride(); ++k)
                row[i + k] = std::uint8_t(bits >> (8 * k));
        }
        row[bitmap->stride() - 1] &= bitmap->lastByteMask();
    }
    return bitmap.get();
}

// A shown view of the bitmap at the zoom, its client area kClientWidth x kClientHeight, scrolled
// so that the matrix's centre is at the client's centre.
struct ShownView {
    MatrixView view;

    ShownView(MatrixBitmap* bitmap, double zoom) {
        view.setGridVisible(true);
        view.setZoom(zoom);
        view.setBitmap(bitmap);
        view.resize(kClientWidth, kClientHeight);
        view.show();
        QApplication::processEvents();
        // Make the client area the wanted size once the scroll bars have settled.
        const QSize bars = view.size() - view.viewport()->size();
        view.resize(QSize(kClientWidth, kClientHeight) + bars);
        QApplication::processEvents();
        view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum() / 2);
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
        QApplication::processEvents();
    }
};

void repaint(benchmark::State& state, int width, int height, double zoom) {
    MatrixBitmap* bitmap = noise(width, height);
    ShownView shown(bitmap, zoom);
    QWidget* client = shown.view.viewport();
    QImage image(client->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        client->render(&image);
        benchmark::DoNotOptimize(image.constBits());
        benchmark::ClobberMemory();
    }
    state.counters["kpixel_shown"] = double(client->width()) * client->height() / 1000.0;
}

// Paints the pixel under each reported move with ink, as the window's move handler does while a
// stroke runs, and counts the viewport's paint events.
class StrokePainter : public QObject {
public:
    StrokePainter(MatrixView& view, MatrixBitmap& bitmap)
        : view_(view)
        , bitmap_(bitmap) {
        connect(&view, &MatrixView::mouseMoved, this, [this](const QPoint& at) {
            const QPoint pixel = view_.pixelAt(at);
            bitmap_.SetPixel(pixel.x(), pixel.y(), kBlack);
            view_.updatePixel(pixel.x(), pixel.y());
        });
        view.viewport()->installEventFilter(this);
    }
    long paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }

private:
    MatrixView& view_;
    MatrixBitmap& bitmap_;
};

void stroke(benchmark::State& state, int width, int height, double zoom) {
    MatrixBitmap* bitmap = noise(width, height);
    ShownView shown(bitmap, zoom);
    QWidget* client = shown.view.viewport();
    StrokePainter painter(shown.view, *bitmap);
    const QRect area = shown.view.viewLayout().pictureRect() & client->rect();
    long paints = 0;
    long strokes = 0;
    for (auto _ : state) {
        painter.paints = 0;
        for (int i = 0; i < kStrokeMoves; ++i) {
            // Diagonals across the drawn picture, a new screen point at every move.
            const QPointF at(area.left() + (i * 3) % area.width(), area.top() + (i * 2) % area.height());
            QMouseEvent move(QEvent::MouseMove, at, client->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(client, &move);
            QApplication::processEvents();
        }
        paints += painter.paints;
        ++strokes;
    }
    state.counters["paints"] = strokes ? double(paints) / double(strokes) : 0.0;
}

std::string sizeName(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

} // namespace

int main(int argc, char** argv) {
    bitloom::bench::OffscreenApp<QApplication> app(argv[0]);
    if (app.start(argc, argv, "bitloom-bench-view").isEmpty())
        return 1;

    struct Case {
        int width, height;
        double zoom;
    };
    const Case repaints[] = {{32, 16, 600},      {32767, 32767, 100}, {32767, 32767, 600},
                             {32767, 32767, 20}, {32767, 32767, 400}, {32767, 32767, 100000}};
    for (const Case& c : repaints) {
        const std::string name =
            "repaint/" + sizeName(c.width, c.height) + "/zoom/" + std::to_string(int(c.zoom));
        benchmark::RegisterBenchmark(name.c_str(), repaint, c.width, c.height, c.zoom)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    const Case strokes[] = {{32, 16, 600}, {32767, 32767, 600}};
    for (const Case& c : strokes) {
        const std::string name =
            "stroke/" + sizeName(c.width, c.height) + "/zoom/" + std::to_string(int(c.zoom));
        benchmark::RegisterBenchmark(name.c_str(), stroke, c.width, c.height, c.zoom)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
