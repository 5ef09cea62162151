// Speed of picture preparation on a 12-megapixel photo-like grey picture (4000 x 3000):
//   scale      the area-averaging scaling into 128 x 64 (with and without alpha)
//   finish     the steps the window's preview re-runs on each change of tone or reduction:
//              turning, tones and the reduction to one bit of the scaled picture
//   whole      both, as bitloom-cli runs them after decoding
//
// Figures per case: Mpixel, source megapixels per second of wall time (scale, whole), or
// target pixels (finish).

#include "matrix/prepare/Prepare.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace bitloom;

GreyPicture photo(int width, int height, bool alpha) {
    GreyPicture p;
    p.width = width;
    p.height = height;
    p.grey.resize(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.grey[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                std::uint8_t(127.5 + 127.5 * std::sin(x * 0.0031) * std::cos(y * 0.0047 + x * 0.0009));
    if (alpha)
        p.alpha.assign(p.grey.size(), 255);
    return p;
}

PrepareSettings settings(Reduction reduction) {
    PrepareSettings s;
    s.size = SizeMode::Fit;
    s.width = 128;
    s.height = 64;
    s.reduction = reduction;
    return s;
}

void BM_scale(benchmark::State& state) {
    const GreyPicture source = photo(4000, 3000, state.range(0) != 0);
    const PreparedGeometry g = preparedGeometry(settings(Reduction::FloydSteinberg), 4000, 3000);
    for (auto _ : state)
        benchmark::DoNotOptimize(scalePicture(source, g));
    state.counters["Mpixel"] =
        benchmark::Counter(12.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_scale)->ArgName("alpha")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_finish(benchmark::State& state) {
    const Reduction reduction = Reduction(state.range(0));
    const PrepareSettings s = settings(reduction);
    const GreyPicture source = photo(4000, 3000, false);
    const PreparedGeometry g = preparedGeometry(s, 4000, 3000);
    const GreyPicture scaled = scalePicture(source, g);
    for (auto _ : state)
        benchmark::DoNotOptimize(finishPreparation(scaled, s, g));
    state.counters["Mpixel"] =
        benchmark::Counter(128.0 * 64 / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_finish)->ArgName("reduction")->DenseRange(0, 6)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_whole(benchmark::State& state) {
    const GreyPicture source = photo(4000, 3000, false);
    const PrepareSettings s = settings(Reduction::FloydSteinberg);
    for (auto _ : state)
        benchmark::DoNotOptimize(preparePicture(source, s));
    state.counters["Mpixel"] =
        benchmark::Counter(12.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_whole)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
