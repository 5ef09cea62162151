// Bitloom's entry: the application object, the work folder, the main window.

#include "codegen/WorkFolder.h"

#include <QApplication>
#include <QMainWindow>

#include <csignal>

int main(int argc, char* argv[]) {
    // A write past a file-size limit then fails with an error instead of killing the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Bitloom"));
    QApplication::setApplicationDisplayName(QStringLiteral("Bitloom"));
    bitloom::ensureWorkFolder();

    QMainWindow window;
    window.setObjectName(QStringLiteral("Form1"));
    window.setWindowTitle(QStringLiteral("Bitloom 1.5 - Beta"));
    window.resize(822, 675);
    window.show();
    return app.exec();
}
