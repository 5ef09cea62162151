// Bitloom's entry: the application object, the work folder, the main window. The program takes
// no command line; Qt's own options (-platform and the like) still apply.

#include "Application.h"
#include "codegen/WorkFolder.h"
#include "matrix/Fonts.h"

#include <QMainWindow>

#include <csignal>

int main(int argc, char* argv[]) {
    // A write past a file-size limit then fails with an error instead of killing the program.
    std::signal(SIGXFSZ, SIG_IGN);
    bitloom::Application app(argc, argv);
    bitloom::ensureWorkFolder();
    bitloom::ensureDefaultTypeface();

    QMainWindow window;
    window.setObjectName(QStringLiteral("Form1"));
    window.setWindowTitle(QStringLiteral("Bitloom 1.5 - Beta"));
    window.resize(822, 675);
    window.show();
    return app.exec();
}
