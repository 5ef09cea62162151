// Speed of reading arrays back: readSourceArrays on the array text the generator writes for a
// noise picture (C hex with comments, C decimal, Pascal, Basic), and decodeMatrix in each layout.
//
// Figures per case:
//   bytes_per_second  source text (read) or array bytes (decode) per second of wall time
//   Mpixel            picture megapixels per second of wall time

#include "Noise.h"
#include "codegen/ArrayDecode.h"
#include "codegen/Generate.h"
#include "codegen/GeneratorSettings.h"
#include "codegen/Layout.h"
#include "codegen/TextSink.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace bitloom;

struct TextStyle {
    const char* name;
    CodeMode mode;
    bool hex, comment;
};
const TextStyle kStyles[] = {{"c_hex_comment", CodeMode::C, true, true},
                             {"c_dec", CodeMode::C, false, false},
                             {"pascal_hex_comment", CodeMode::Pascal, true, true},
                             {"basic_hex_comment", CodeMode::Basic, true, true}};
const int kSides[] = {1024, 4096};

std::string arrayText(int side, const TextStyle& style) {
    const MatrixBitmap picture = bench::noisePicture(side, side);
    ArrayTextSettings settings;
    settings.codeMode = style.mode;
    settings.hex = style.hex;
    settings.comment = style.comment;
    StringSink memo;
    writeArrayText(picture, memo, nullptr, settings);
    return memo.str();
}

void readCase(benchmark::State& state, int side, TextStyle style) {
    const std::string text = arrayText(side, style);
    for (auto _ : state) {
        std::vector<SourceArray> arrays = readSourceArrays(text);
        benchmark::DoNotOptimize(arrays.data());
        if (arrays.size() != 1)
            state.SkipWithError("the text holds no single array");
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(text.size()));
    state.counters["Mpixel"] = benchmark::Counter(double(side) * side * double(state.iterations()) / 1e6,
                                                  benchmark::Counter::kIsRate);
}

void decodeCase(benchmark::State& state, int side, Layout layout) {
    std::vector<std::uint8_t> bytes(std::size_t(layoutGeometry(side, side, layout).byteCount()));
    std::mt19937_64 random(bench::kNoiseSeed);
    bench::fillNoise(random, bytes.data(), bytes.size());
    for (auto _ : state) {
        MatrixBitmap matrix = decodeMatrix(bytes.data(), bytes.size(), side, side, layout);
        benchmark::DoNotOptimize(matrix.planeRow(0));
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes.size()));
    state.counters["Mpixel"] = benchmark::Counter(double(side) * side * double(state.iterations()) / 1e6,
                                                  benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    for (const int side : kSides) {
        const std::string size = std::to_string(side) + "x" + std::to_string(side);
        for (const TextStyle& style : kStyles)
            benchmark::RegisterBenchmark(("read/" + std::string(style.name) + "/" + size).c_str(), readCase,
                                         side, style)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        for (const char* preset : {"rows", "rows-lsb", "columns", "pages"})
            benchmark::RegisterBenchmark(("decode/" + std::string(preset) + "/" + size).c_str(), decodeCase,
                                         side, findLayoutPreset(preset)->layout)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
