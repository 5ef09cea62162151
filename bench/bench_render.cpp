// Speed of text rendering: renderText of a short word and of a longer line at 10, 40 and 100
// points into a 32 x 16 matrix and a 4096 x 4096 one, as every keystroke in the text box does.
//
// A rendering blanks the matrix (one clear of its bit plane: 2 MiB at 4096 x 4096) and rasterizes
// the text into a sheet that covers only the text's extent, so its cost is the text's extent plus
// that clear, not a copy of the whole picture in full colour. The reference cases put figures on
// both sides of that claim:
//   ref/clear_plane      resetToBlank alone: the floor of any rendering into that matrix
//   ref/rgb32_fill       filling a 32-bit colour picture of that size: what a full-colour
//                        canvas would pay before it drew anything
//
// Figures per case:
//   extent_kpixel        the pixels of the sheet the text is rasterized into, in thousands
//   matrix_kpixel        the matrix's pixels, in thousands
//
// Needs a QGuiApplication for its fonts; it makes one on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise.

#include "OffscreenApp.h"
#include "matrix/MatrixBitmap.h"
#include "matrix/text/Canvas.h"
#include "matrix/text/Fonts.h"
#include "matrix/text/TextRender.h"

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <string>

namespace {

using namespace bitloom;

struct Size {
    int width, height;
};
const Size kMatrices[] = {{32, 16}, {4096, 4096}};
const int kPoints[] = {10, 40, 100};

struct Line {
    const char* name;
    const char* text;
};
const Line kLines[] = {{"Test", "Test"}, {"long", "The quick brown fox jumps over the lazy dog 0123456789"}};

std::string sizeName(const Size& size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

void renderCase(benchmark::State& state, Size size, Line line, int points) {
    MatrixBitmap matrix(size.width, size.height);
    Canvas canvas(matrix);
    TextRenderSettings settings;
    settings.text = QString::fromUtf8(line.text);
    settings.fontSize = points;
    settings.matrixWidth = size.width;
    settings.matrixHeight = size.height;
    try {
        renderText(canvas, settings); // the first rendering loads the typeface
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    const QRect extent = canvas.inkExtent(settings.text) & QRect(0, 0, size.width, size.height);
    for (auto _ : state) {
        renderText(canvas, settings);
        benchmark::DoNotOptimize(matrix.planeRow(0));
    }
    state.counters["extent_kpixel"] = double(extent.width()) * extent.height() / 1e3;
    state.counters["matrix_kpixel"] = double(size.width) * size.height / 1e3;
}

void clearPlaneCase(benchmark::State& state, Size size) {
    MatrixBitmap matrix(size.width, size.height);
    for (auto _ : state) {
        matrix.resetToBlank(size.width, size.height);
        benchmark::DoNotOptimize(matrix.planeRow(0));
    }
    state.counters["matrix_kpixel"] = double(size.width) * size.height / 1e3;
}

void rgbFillCase(benchmark::State& state, Size size) {
    QImage picture(size.width, size.height, QImage::Format_RGB32);
    for (auto _ : state) {
        picture.fill(Qt::white);
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.counters["matrix_kpixel"] = double(size.width) * size.height / 1e3;
}

} // namespace

int main(int argc, char** argv) {
    bench::OffscreenApp<> app(argv[0]);
    const QString face = app.start(argc, argv, "bitloom-bench-render");
    if (face.isEmpty())
        return 1;
    std::fprintf(stderr, "bitloom-bench-render: typeface %s%s\n", face.toUtf8().constData(),
                 defaultTypefaceIsTahoma() ? "" : " (stand-in for Tahoma)");

    for (const Size& size : kMatrices) {
        for (const Line& line : kLines)
            for (int points : kPoints)
                benchmark::RegisterBenchmark(("render/" + std::string(line.name) + "/" +
                                              std::to_string(points) + "pt/" + sizeName(size))
                                                 .c_str(),
                                             renderCase, size, line, points)
                    ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("ref/clear_plane/" + sizeName(size)).c_str(), clearPlaneCase, size)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("ref/rgb32_fill/" + sizeName(size)).c_str(), rgbFillCase, size)
            ->Unit(benchmark::kMicrosecond);
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
