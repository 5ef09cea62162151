#pragma once
// Benchmarks that render text need a GUI application for their fonts, never a screen: this one runs
// on the offscreen platform unless QT_QPA_PLATFORM says otherwise, and it gets none of the
// benchmark's own arguments. Benchmarks of widgets make it a QApplication.

#include "matrix/text/Fonts.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QString>

#include <cstdio>
#include <exception>
#include <memory>

namespace bitloom::bench {

template <class App = QGuiApplication> class OffscreenApp {
public:
    explicit OffscreenApp(char* program)
        : argv_{program, nullptr} {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<App>(argc_, argv_);
    }

    // Reads Google Benchmark's arguments and makes the default typeface ready; the face used is
    // returned, or an empty text after saying on standard error why the program can't go on.
    QString start(int& argc, char** argv, const char* name) {
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            return {};
        try {
            return ensureDefaultTypeface();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", name, e.what());
            return {};
        }
    }

private:
    int argc_ = 1;
    char* argv_[2];
    std::unique_ptr<App> app_;
};

} // namespace bitloom::bench
