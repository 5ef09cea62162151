// Editing the matrix: the flood fill of a whole 32767 x 32767 matrix, undo and redo of a stroke, of
// a fill of a 4096 x 4096 region and of a rotation of a 4096 x 4096 matrix, the rotation itself,
// and the memory the history keeps for a hundred single-pixel strokes on the largest matrix.
// The repaint that follows in the window is measured by bitloom-bench-view.

#include "matrix/Drawing.h"
#include "matrix/MatrixBitmap.h"
#include "matrix/MatrixHistory.h"
#include "matrix/MatrixOps.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

using namespace bitloom;

namespace {

constexpr int kLargest = MatrixBitmap::kMaxSide;

// Noise with a fixed seed, a row of bytes at a time.
MatrixBitmap noise(int width, int height) {
    MatrixBitmap m(width, height);
    std::mt19937 random(7);
    std::vector<std::uint8_t> row(std::size_t(m.stride()));
    for (int y = 0; y < height; ++y) {
        for (std::uint8_t& b : row)
            b = static_cast<std::uint8_t>(random());
        m.setPackedRow(y, row.data());
    }
    return m;
}

// The fill alone: every run paints the whole blank (or whole inked) matrix the other way.
void BM_FloodFillWhole(benchmark::State& state) {
    const int side = int(state.range(0));
    MatrixBitmap m(side, side);
    bool ink = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(floodFill(m, QPoint(side / 2, side / 2), ink));
        ink = !ink;
    }
    state.counters["Mpixel"] =
        benchmark::Counter(double(side) * side / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FloodFillWhole)->Arg(4096)->Arg(kLargest)->Unit(benchmark::kMillisecond)->UseRealTime();

// The fill as the window makes it: a step of the history around it (the picture saved whole,
// compared and packed afterwards).
void BM_FloodFillWholeRecorded(benchmark::State& state) {
    const int side = int(state.range(0));
    MatrixBitmap m(side, side);
    MatrixHistory history;
    bool ink = true;
    for (auto _ : state) {
        history.begin(m, QStringLiteral("Fill"));
        history.aboutToChangeAll(m);
        floodFill(m, QPoint(side / 2, side / 2), ink);
        history.commit(m);
        ink = !ink;
    }
    state.counters["history_KB"] = double(history.memoryBytes()) / 1024.0;
}
BENCHMARK(BM_FloodFillWholeRecorded)->Arg(4096)->Arg(kLargest)->Unit(benchmark::kMillisecond)->UseRealTime();

// One undo and one redo of the last step, in a matrix of range(0) a side.
template <class Change> void undoRedo(benchmark::State& state, MatrixBitmap& m, Change change) {
    MatrixHistory history;
    change(m, history);
    for (auto _ : state) {
        history.undo(m);
        history.redo(m);
    }
    state.counters["history_KB"] = double(history.memoryBytes()) / 1024.0;
}

// A pencil stroke of 200 pixels across a noise matrix.
void BM_UndoRedoStroke(benchmark::State& state) {
    const int side = int(state.range(0));
    MatrixBitmap m = noise(side, side);
    undoRedo(state, m, [side](MatrixBitmap& p, MatrixHistory& h) {
        h.begin(p, QStringLiteral("Drawing"));
        for (int i = 0; i < 200; ++i) {
            const int x = side / 3 + i, y = side / 3 + i / 2;
            h.aboutToChange(p, x, y, 1, 1);
            p.SetPixel(x, y, kBlack);
        }
        h.commit(p);
    });
}
BENCHMARK(BM_UndoRedoStroke)->Arg(4096)->Arg(kLargest)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The fill of a framed 4096 x 4096 region of blank matrices of range(0) a side.
void BM_UndoRedoFill4096(benchmark::State& state) {
    const int side = int(state.range(0));
    MatrixBitmap m(side, side);
    drawRectangle(m, QPoint(0, 0), QPoint(4095, 4095), false, true);
    undoRedo(state, m, [](MatrixBitmap& p, MatrixHistory& h) {
        h.begin(p, QStringLiteral("Fill"));
        h.aboutToChangeAll(p);
        floodFill(p, QPoint(100, 100), true);
        h.commit(p);
    });
}
BENCHMARK(BM_UndoRedoFill4096)->Arg(4098)->Arg(kLargest)->Unit(benchmark::kMillisecond)->UseRealTime();

// A quarter turn of a 4096 x 4096 noise matrix: the worst case, every byte changed.
void BM_UndoRedoRotate4096(benchmark::State& state) {
    MatrixBitmap m = noise(4096, 4096);
    undoRedo(state, m, [](MatrixBitmap& p, MatrixHistory& h) {
        h.record(p, QStringLiteral("Rotate"), [&] { rotateMatrix(p, 1); });
    });
}
BENCHMARK(BM_UndoRedoRotate4096)->Unit(benchmark::kMillisecond)->UseRealTime();

// The quarter turn itself.
void BM_Rotate4096(benchmark::State& state) {
    MatrixBitmap m = noise(4096, 4096);
    for (auto _ : state)
        rotateMatrix(m, int(state.range(0)));
}
BENCHMARK(BM_Rotate4096)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// A hundred single-pixel strokes on the largest matrix: the history's size (counter history_KB),
// and the time of the hundred strokes with their steps.
void BM_HundredStrokesLargest(benchmark::State& state) {
    MatrixBitmap m(kLargest, kLargest);
    std::size_t bytes = 0;
    for (auto _ : state) {
        MatrixHistory history;
        std::mt19937 random(3);
        for (int i = 0; i < 100; ++i) {
            const int x = int(random() % kLargest), y = int(random() % kLargest);
            history.begin(m, QStringLiteral("Drawing"));
            history.aboutToChange(m, x, y, 1, 1);
            m.SetPixel(x, y, kBlack);
            history.commit(m);
        }
        bytes = history.memoryBytes();
        state.PauseTiming();
        while (history.undo(m)) {
        }
        state.ResumeTiming();
    }
    state.counters["history_KB"] = double(bytes) / 1024.0;
}
BENCHMARK(BM_HundredStrokesLargest)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
