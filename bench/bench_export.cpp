// Speed and memory of writing the matrix as a picture: writePictureFile of a one-bit noise matrix
// as BMP, XBM and PBM at 4096 x 4096 and 32767 x 32767, the largest the matrix holds, and the
// byte functions (the whole file in a QByteArray) at 4096 x 4096 for comparison.
//
// A file is written a megabyte at a time into a temporary file beside the target, so the heap
// needed beyond the matrix stays at that buffer whatever the picture's size; the QByteArray
// functions hold the whole file.
//
// Figures per case (wall time):
//   bytes_per_second     output bytes per second
//   Mpixel               input megapixels per second
//   file_MB              the file's size, in millions of bytes
//   heap_peak_MB         the heap high-water mark of one export above what was live before it,
//                        through operator new: a QByteArray's own block (malloc) is not in it
//   rss_peak_MB          the process's peak resident memory over the case, the matrix included
//
// The temporary folder is under TMPDIR (/tmp by default): the 32767 XBM is 805 MB.

#include "Memory.h"
#include "Noise.h"
#include "matrix/files/PictureExport.h"

#include <QByteArray>
#include <QString>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace bitloom;

std::string gTempDir;

// One noise picture per side, made once: the 32767 one takes a few hundred milliseconds.
const MatrixBitmap& noise(int side) {
    static const MatrixBitmap small = bench::noisePicture(4096, 4096);
    static std::unique_ptr<MatrixBitmap> large;
    if (side == 4096)
        return small;
    if (!large)
        large = std::make_unique<MatrixBitmap>(bench::noisePicture(32767, 32767));
    return *large;
}

enum class Target { File, Bytes };

void exportCase(benchmark::State& state, PictureFormat format, int side, Target target) {
    const MatrixBitmap& matrix = noise(side);
    const QString path = QString::fromStdString(gTempDir) + QStringLiteral("/picture.") +
                         QLatin1String(pictureFormatSuffix(format));
    const bool rssValid = bench::resetPeakRss();
    std::size_t outputBytes = 0;
    long long heapPeak = 0;
    try {
        for (auto _ : state) {
            const long long before = bench::startHeapPeak();
            if (target == Target::File) {
                writePictureFile(path, matrix, format);
                outputBytes = std::size_t(std::filesystem::file_size(path.toStdString()));
            } else {
                const QByteArray bytes = format == PictureFormat::Bmp ? bmpBytes(matrix)
                                         : format == PictureFormat::Xbm
                                             ? xbmBytes(matrix, QStringLiteral("p"))
                                             : pbmBytes(matrix);
                outputBytes = std::size_t(bytes.size());
                benchmark::DoNotOptimize(bytes.constData());
            }
            heapPeak = std::max(heapPeak, bench::heapPeakSince(before));
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    state.SetBytesProcessed(std::int64_t(outputBytes) * state.iterations());
    state.counters["Mpixel"] = benchmark::Counter(
        double(matrix.pixelCount()) / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["file_MB"] = double(outputBytes) / 1e6;
    state.counters["heap_peak_MB"] = double(heapPeak) / (1024.0 * 1024.0);
    if (rssValid)
        state.counters["rss_peak_MB"] = bench::peakRssMB();
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::string pattern = (std::filesystem::temp_directory_path() / "bitloom-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("bitloom-bench-export: temporary folder");
        return 1;
    }
    gTempDir = pattern;

    // The small cases first, so that their memory figures don't include the large matrix.
    for (const int side : {4096, 32767})
        for (const PictureFormat format : {PictureFormat::Bmp, PictureFormat::Xbm, PictureFormat::Pbm}) {
            const std::string name = std::string(pictureFormatSuffix(format)) + "/" + std::to_string(side) +
                                     "x" + std::to_string(side);
            if (side == 4096)
                benchmark::RegisterBenchmark(("export/bytes/" + name).c_str(), exportCase, format, side,
                                             Target::Bytes)
                    ->UseRealTime()
                    ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("export/file/" + name).c_str(), exportCase, format, side,
                                         Target::File)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
        }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(gTempDir, ignored);
    return 0;
}
