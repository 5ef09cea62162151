// Speed and memory of the code generator TCODE on noise pictures: the array text (C, hex with
// comments; C, decimal without) and the code file, by rows and by columns.
//
// Figures per case (bench/README.md says more):
//   bytes_per_second  output bytes (text, or the code file) per second of wall time
//   Mpixel            input megapixels per second of wall time
//   heap_peak_MB      high-water mark of heap bytes live during one run of the generator, above
//                     what was live when it began (every operator new/delete is counted)
//   rss_peak_MB       the process's peak resident memory over the case (VmHWM, reset at the
//                     start of the case), picture and program included

#include "Memory.h"
#include "Noise.h"
#include "codegen/CodeFile.h"
#include "codegen/FCODE.h"
#include "codegen/Generate.h"
#include "codegen/GeneratorSettings.h"
#include "codegen/Layout.h"
#include "codegen/TextSink.h"
#include "matrix/MatrixBitmap.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <string>
#include <system_error>

namespace {

using namespace bitloom;
using bench::heapPeakSince;
using bench::peakRssMB;
using bench::resetPeakRss;
using bench::startHeapPeak;

// ---- Cases ------------------------------------------------------------------------------------

struct Size {
    int width, height;
};
const Size kSizes[] = {{128, 64}, {1024, 1024}, {4096, 4096}};

struct TextStyle {
    const char* name;
    bool hex, comment;
};
const TextStyle kStyles[] = {{"c_hex_comment", true, true}, {"c_dec", false, false}};

// Counts like the window's progress pane would be told.
class QuietProgress final : public ProgressPane {
public:
    void setTotalParts(long long total) override { total_ = total; }
    void setPartsComplete(long long done) override { done_ = done; }
    long long total_ = 0, done_ = 0;
};

std::string gTempDir;

void setMemoryCounters(benchmark::State& state, long long heapPeak, bool rssValid) {
    state.counters["heap_peak_MB"] = double(heapPeak) / (1024.0 * 1024.0);
    if (rssValid)
        state.counters["rss_peak_MB"] = peakRssMB();
}

void setRateCounters(benchmark::State& state, const Size& size, std::size_t outputBytes) {
    state.SetBytesProcessed(std::int64_t(outputBytes) * state.iterations());
    state.counters["Mpixel"] = benchmark::Counter(
        double(size.width) * size.height / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void textCase(benchmark::State& state, Size size, TextStyle style, Layout layout) {
    const MatrixBitmap picture = bench::noisePicture(size.width, size.height);
    const bool rssValid = resetPeakRss();
    QuietProgress progress;
    std::size_t outputBytes = 0;
    long long heapPeak = 0;
    for (auto _ : state) {
        const long long before = startHeapPeak();
        {
            StringSink sink; // a fresh buffer per run, as a first Generate gets
            ArrayTextSettings settings;
            settings.layout = layout;
            settings.comment = style.comment;
            settings.hex = style.hex;
            writeArrayText(picture, sink, &progress, settings);
            outputBytes = sink.size();
            benchmark::DoNotOptimize(sink.str().data());
        }
        heapPeak = std::max(heapPeak, heapPeakSince(before));
    }
    setRateCounters(state, size, outputBytes);
    setMemoryCounters(state, heapPeak, rssValid);
}

void codeFileCase(benchmark::State& state, Size size, Layout layout) {
    const MatrixBitmap picture = bench::noisePicture(size.width, size.height);
    const std::string path = gTempDir + "/Code.tmp";
    const bool rssValid = resetPeakRss();
    QuietProgress progress;
    long long heapPeak = 0;
    for (auto _ : state) {
        const long long before = startHeapPeak();
        {
            StringSink memo;
            CodeFileSettings settings;
            settings.layout = layout;
            CodeFile file(path);
            TCODE code;
            setUpCodeFile(code, picture, memo, &progress, settings, file);
            code.Clear();
            code.StartFile();
            code.Process();
            code.StopFile();
        }
        heapPeak = std::max(heapPeak, heapPeakSince(before));
    }
    std::error_code error;
    const auto fileBytes = std::filesystem::file_size(path, error);
    if (error)
        state.SkipWithError("the code file is missing");
    setRateCounters(state, size, error ? 0 : std::size_t(fileBytes));
    setMemoryCounters(state, heapPeak, rssValid);
}

void configure(benchmark::internal::Benchmark* b, const Size& size) {
    b->UseRealTime();
    b->Unit(size.width * size.height >= 1024 * 1024 ? benchmark::kMillisecond : benchmark::kMicrosecond);
}

std::string sizeName(const Size& size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

} // namespace

int main(int argc, char** argv) {
    // glibc keeps freed blocks of up to 32 MiB for reuse, so by default cases whose text is
    // smaller time a warm buffer and larger ones (4096 x 4096 with comments) a cold one, fresh
    // from the system. BITLOOM_BENCH_COLD=1 makes every buffer of 1 MiB or more cold, as in a
    // one-off run of a fresh process; page faults then weigh heavily on virtual machines.
    if (const char* cold = std::getenv("BITLOOM_BENCH_COLD"); cold && std::string(cold) == "1")
        mallopt(M_MMAP_THRESHOLD, 1 << 20);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    std::string pattern = (std::filesystem::temp_directory_path() / "bitloom-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("bitloom-bench-generator: temporary folder");
        return 1;
    }
    gTempDir = pattern;

    // The presets with layouts of their own (rows-msb is the rows layout).
    std::vector<const LayoutPreset*> layouts;
    for (const char* name : {"rows", "columns", "pages", "rows-lsb"})
        layouts.push_back(findLayoutPreset(name));
    for (const Size& size : kSizes)
        for (const TextStyle& style : kStyles)
            for (const LayoutPreset* layout : layouts)
                configure(benchmark::RegisterBenchmark(
                              ("text/" + std::string(style.name) + "/" + layout->name + "/" + sizeName(size))
                                  .c_str(),
                              textCase, size, style, layout->layout),
                          size);
    for (const Size& size : kSizes)
        for (const LayoutPreset* layout : layouts)
            configure(benchmark::RegisterBenchmark(
                          ("codefile/" + std::string(layout->name) + "/" + sizeName(size)).c_str(),
                          codeFileCase, size, layout->layout),
                      size);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(gTempDir, ignored);
    return 0;
}
