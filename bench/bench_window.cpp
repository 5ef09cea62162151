// Speed of the main window as a user meets it: one keystroke in the Text box from the key to the
// repainted matrix view, and one Generate from F5 to the text shown in the C view.
//
//   keystroke/WxH   one character typed into "Text:" (a key event to the focused box): the text
//                   is rendered into a W x H matrix and the view repaints what it shows; the
//                   next iteration types the next character, so every iteration renders anew
//   generate/WxH    F5 with comments in hex on the C tab, on a W x H matrix of noise: threshold,
//                   the generator copy, the header and the array, the text put into the C view
//                   and the view painted; peak_MiB is the process's peak resident memory during
//                   the run, text_MB the size of the text shown
//
// Needs a QApplication; it runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "Memory.h"
#include "OffscreenApp.h"
#include "app/Unit1.h"
#include "matrix/MatrixBitmap.h"
#include "matrix/text/Fonts.h"
#include "matrix/view/MatrixView.h"
#include "output/CodeView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSpinBox>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

using namespace bitloom;

template <class T> T* control(TForm1& form, const char* name) {
    return form.findChild<T*>(QLatin1String(name));
}

// The matrix size as a user sets it: typed into the focused size fields.
void setMatrixSize(TForm1& form, int width, int height) {
    auto* x = control<QSpinBox>(form, "RzSpinImageX");
    auto* y = control<QSpinBox>(form, "RzSpinImageY");
    x->setFocus();
    QApplication::processEvents();
    x->setValue(width);
    y->setFocus();
    QApplication::processEvents();
    y->setValue(height);
}

std::unique_ptr<TForm1> openWindow() {
    auto form = std::make_unique<TForm1>();
    form->setPlacementFiles({QStringLiteral("/dev/null")});
    form->show();
    QApplication::processEvents();
    return form;
}

void BM_Keystroke(benchmark::State& state) {
    const int side = int(state.range(0));
    auto form = openWindow();
    setMatrixSize(*form, side == 32 ? 32 : side, side == 32 ? 16 : side);
    auto* text = control<QLineEdit>(*form, "RzEditText");
    auto* view = control<MatrixView>(*form, "ImageEnVect1");
    text->setFocus();
    text->clear();
    QApplication::processEvents();
    int typed = 0;
    for (auto _ : state) {
        const QChar c = QLatin1Char(char('a' + typed++ % 26));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(c));
        QApplication::sendEvent(text, &press);
        view->viewport()->repaint();
        if (text->text().size() > 12)
            text->setText(QStringLiteral("T")); // keep the text on the matrix
    }
    state.counters["width"] = form->matrix().Width();
}
BENCHMARK(BM_Keystroke)->Name("keystroke/32x16")->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystroke)->Name("keystroke/4096x4096")->Arg(4096)->Unit(benchmark::kMillisecond);

void fillNoise(MatrixBitmap& matrix) {
    QRandomGenerator random(7);
    for (int y = 0; y < matrix.Height(); ++y) {
        std::uint8_t* row = matrix.planeRow(y);
        for (int i = 0; i < matrix.stride(); ++i)
            row[i] = std::uint8_t(random.generate());
        row[matrix.stride() - 1] &= matrix.lastByteMask();
    }
}

void BM_Generate(benchmark::State& state) {
    const int side = int(state.range(0));
    auto form = openWindow();
    setMatrixSize(*form, side, side);
    auto* view = control<CodeView>(*form, "JvHLEditor1");
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        form->matrix().resetToBlank(side, side);
        fillNoise(form->matrix());
        bench::resetPeakRss();
        state.ResumeTiming();
        form->MakeCodeExecute();
        view->viewport()->repaint();
        peak = std::max(peak, bench::peakRssMB());
    }
    state.counters["peak_MiB"] = peak;
    state.counters["text_MB"] = double(view->length()) / 1e6;
}
BENCHMARK(BM_Generate)->Name("generate/1024x1024")->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Generate)->Name("generate/4096x4096")->Arg(4096)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    bitloom::bench::OffscreenApp<QApplication> app(argv[0]);
    const QString face = app.start(argc, argv, "bitloom-bench-window");
    if (face.isEmpty())
        return 1;
    QFont font(face);
    font.setPixelSize(11);
    QApplication::setFont(font);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
