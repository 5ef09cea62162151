// Speed of the output views on the offscreen platform:
//   HexLoad      HexView::loadFile of a 100 MB code file plus one repaint of the visible lines, as a
//                binary Generate ends; the file is noise (fixed seed), written once before the runs.
//   HexScroll    one PageDown in the middle of that file and its repaint.
//   CodeSetText  CodeView::setCodeText of the C text (hex, with comments, by rows, header comment
//                included) of a noise picture, plus one repaint, as a text Generate ends.
//   CodeAllText  CodeView::allText of that text, what Copy All takes.
//   ScintillaSetText  the reference: SCI_SETTEXT of the same text on a plain QsciScintilla.
// Figures per case: wall time; bytes_per_second over the file or the text (binary units);
// read_KB, the bytes the hex view read from its file in one run.

#include "Noise.h"
#include "codegen/Generate.h"
#include "codegen/GeneratorSettings.h"
#include "codegen/TextSink.h"
#include "output/CodeView.h"
#include "output/HexView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>

namespace {

using namespace bitloom;

constexpr qint64 kFileSize = qint64(100) * 1024 * 1024;

QString gFilePath;

std::string cText(int side) {
    const MatrixBitmap picture = bench::noisePicture(side, side);
    StringSink memo;
    memo.append(StartComment(side, side, Layout{}, CodeMode::C, kMainCaption, QStringLiteral("Test"),
                             QDateTime(QDate(2026, 12, 12), QTime(12, 0)), QLocale::c()));
    writeArrayText(picture, memo, nullptr, ArrayTextSettings{});
    return memo.str();
}

// Shows a widget and waits until its window is exposed, so that a repaint really paints.
void showExposed(QWidget& widget) {
    widget.resize(800, 600);
    widget.show();
    QElapsedTimer waited;
    waited.start();
    while (!(widget.windowHandle() && widget.windowHandle()->isExposed()) && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

void HexLoad(benchmark::State& state) {
    HexView view;
    showExposed(view);
    for (auto _ : state) {
        view.loadFile(gFilePath);
        view.viewport()->repaint();
    }
    state.counters["read_KB"] = double(view.bytesReadFromFile()) / 1024;
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

void HexScroll(benchmark::State& state) {
    HexView view;
    showExposed(view);
    view.loadFile(gFilePath);
    view.scrollToLine(view.layout().lineCount() / 2);
    view.setFocus();
    for (auto _ : state) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &key);
        view.viewport()->repaint();
    }
}

void CodeSetText(benchmark::State& state) {
    const std::string text = cText(int(state.range(0)));
    CodeView view(CodeLanguage::C);
    showExposed(view);
    for (auto _ : state) {
        view.setCodeText(text);
        view.viewport()->repaint();
    }
    state.counters["text_MB"] = double(text.size()) / 1e6;
    state.SetBytesProcessed(state.iterations() * qint64(text.size()));
}

void CodeAllText(benchmark::State& state) {
    const std::string text = cText(int(state.range(0)));
    CodeView view(CodeLanguage::C);
    view.setCodeText(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(view.allText());
    state.SetBytesProcessed(state.iterations() * qint64(text.size()));
}

// The reference: Scintilla's own SCI_SETTEXT on a plain UTF-8 QsciScintilla, nothing shown.
void ScintillaSetText(benchmark::State& state) {
    const std::string text = cText(int(state.range(0)));
    QsciScintilla plain;
    plain.setUtf8(true);
    for (auto _ : state)
        plain.SendScintilla(QsciScintillaBase::SCI_SETTEXT, text.c_str());
    state.SetBytesProcessed(state.iterations() * qint64(text.size()));
}

BENCHMARK(HexLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(HexScroll)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(CodeSetText)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CodeAllText)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ScintillaSetText)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();

bool writeNoiseFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    std::mt19937_64 random(bench::kNoiseSeed);
    std::string chunk(1 << 20, '\0');
    for (qint64 done = 0; done < kFileSize; done += qint64(chunk.size())) {
        bench::fillNoise(random, reinterpret_cast<std::uint8_t*>(chunk.data()), chunk.size());
        if (file.write(chunk.data(), qint64(chunk.size())) != qint64(chunk.size()))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QTemporaryDir dir;
    gFilePath = dir.filePath(QStringLiteral("Code.tmp"));
    if (!dir.isValid() || !writeNoiseFile(gFilePath)) {
        std::fprintf(stderr, "bitloom-bench-views: cannot write %s\n", qPrintable(gFilePath));
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
