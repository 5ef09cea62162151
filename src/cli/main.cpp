// bitloom-cli: the command-line converter for build pipelines. It runs the same core code as the
// window's Generate, so its output is byte for byte what the window would produce.

#include "CliOptions.h"
#include "codegen/FileSink.h"
#include "codegen/Generate.h"
#include "codegen/PosixIo.h"
#include "codegen/Version.h"
#include "matrix/Canvas.h"
#include "matrix/Fonts.h"
#include "matrix/ImageImport.h"
#include "matrix/MatrixBitmap.h"
#include "matrix/TextRender.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimeZone>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

using namespace bitloom;

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Qt's own warnings (a missing runtime folder and the like) are no concern of a converter's user.
void quietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "bitloom-cli: %s\n", message.toLocal8Bit().constData());
}

void printError(const QString& message) {
    std::fprintf(stderr, "bitloom-cli: %s\n", message.toLocal8Bit().constData());
}

// The header's date line: now, or SOURCE_DATE_EPOCH when set, for reproducible builds.
QDateTime headerTime() {
    const QByteArray epoch = qgetenv("SOURCE_DATE_EPOCH");
    if (epoch.isEmpty())
        return QDateTime::currentDateTime();
    bool ok = false;
    const qlonglong seconds = epoch.toLongLong(&ok);
    if (!ok || seconds < 0)
        throw UsageError("SOURCE_DATE_EPOCH: '" + epoch.toStdString() + "' is not a whole number of seconds");
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
}

MatrixBitmap buildMatrix(const CliOptions& options) {
    if (!options.image.isEmpty())
        return readPictureFile(options.image);

    const QString face = ensureDefaultTypeface();
    const QString& font = options.render.fontName;
    if (!typefaceAvailable(font))
        throw UsageError("--font: no typeface named '" + font.toStdString() + "' is installed");
    if (font.compare(defaultTypefaceName(), Qt::CaseInsensitive) == 0 && face != defaultTypefaceName())
        printError(QStringLiteral("note: no Tahoma typeface here; rendering with \"%1\" instead").arg(face));
    MatrixBitmap matrix;
    Canvas canvas(matrix);
    renderText(canvas, options.render);
    return matrix;
}

void writeAll(int fd, const char* data, std::size_t n, const std::string& name) {
    if (const int error = writeFully(fd, data, n))
        throw IoError(error, name, "write");
}

// Where the result goes. A regular file (or a link to one) is written beside itself and moved
// into place when complete; standard output, "-", and paths such as /dev/stdout or a FIFO are
// written straight through, since nothing can be moved onto them.
struct Destination {
    std::string path; // the file to replace, or the stream's name
    bool stream = false;
    bool standardOutput = false;

    explicit Destination(const QString& output) {
        if (output.isEmpty() || output == QStringLiteral("-")) {
            path = "standard output";
            stream = standardOutput = true;
            return;
        }
        const std::string name = QFile::encodeName(output).toStdString();
        struct stat st;
        if (::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            path = name; // a device, a FIFO, /dev/stdout: write through it
            stream = true;
            return;
        }
        // A link is followed to the file it names, so the link itself stays a link.
        const QFileInfo info(output);
        path = info.isSymLink() ? QFile::encodeName(info.symLinkTarget()).toStdString() : name;
    }

    void writeStream(const char* data, std::size_t n) const {
        if (standardOutput) {
            writeAll(STDOUT_FILENO, data, n, path);
            return;
        }
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            throw IoError(errno, path, "open");
        try {
            writeAll(fd, data, n, path);
        } catch (...) {
            ::close(fd);
            throw;
        }
        if (::close(fd) != 0)
            throw IoError(errno, path, "write");
    }
};

// A file name for the code file beside `target`, unused until the generator creates it.
std::string reserveTempName(const std::string& target) {
    std::string path;
    const int fd = createTempBeside(target, path);
    if (fd < 0)
        throw IoError(errno, target, "create");
    ::close(fd);
    return path;
}

void generateBinary(MatrixBitmap& matrix, const GenerateSettings& settings, const QDateTime& when,
                    const Destination& destination) {
    const std::string temp = reserveTempName(
        destination.stream
            ? QFile::encodeName(QDir::temp().filePath(QStringLiteral("bitloom-cli"))).toStdString()
            : destination.path);
    try {
        MatrixBitmap generatorCopy;
        StringSink memo;
        makeCode(matrix, generatorCopy, settings, memo, nullptr, when, temp);
        if (destination.stream) {
            QFile file(QFile::decodeName(temp.c_str()));
            if (!file.open(QIODevice::ReadOnly))
                throw IoError(ENOENT, temp, "read");
            const QByteArray bytes = file.readAll();
            destination.writeStream(bytes.constData(), std::size_t(bytes.size()));
            ::unlink(temp.c_str());
        } else if (::rename(temp.c_str(), destination.path.c_str()) != 0) {
            throw IoError(errno, destination.path, "write");
        }
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
}

void generateText(MatrixBitmap& matrix, const GenerateSettings& settings, const QDateTime& when,
                  const Destination& destination) {
    MatrixBitmap generatorCopy;
    if (destination.stream) {
        StringSink memo;
        makeCode(matrix, generatorCopy, settings, memo, nullptr, when, std::string());
        destination.writeStream(memo.str().data(), memo.str().size());
        return;
    }
    FileSink memo(destination.path);
    makeCode(matrix, generatorCopy, settings, memo, nullptr, when, std::string());
    memo.commit();
}

int run(const CliOptions& options) {
    const QDateTime when = headerTime();
    const Destination destination(options.output);
    MatrixBitmap matrix = buildMatrix(options);

    if (!options.send.port.isEmpty())
        generateAndSend(matrix, options.generate, when, options.send);
    else if (options.generate.codeMode == CodeMode::Binary)
        generateBinary(matrix, options.generate, when, destination);
    else
        generateText(matrix, options.generate, when, destination);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    // Past a file-size limit a write then fails with an error instead of killing the tool.
    std::signal(SIGXFSZ, SIG_IGN);

    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    CliOptions options;
    try {
        options = parseCliOptions(args);
    } catch (const UsageError& e) {
        printError(QString::fromStdString(e.what()) + QStringLiteral(" (see bitloom-cli --help)"));
        return kExitUsage;
    }
    if (options.help) {
        std::fputs(cliHelpText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("bitloom-cli %s\n", kVersion);
        return 0;
    }

    // Text rendering needs a GUI application for its fonts, never a screen; a picture file needs
    // neither, and skipping the font set-up halves a small conversion's time. Qt reads its own
    // options from the argument list it is given, so it gets none of ours.
    qInstallMessageHandler(quietQtMessages);
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    std::unique_ptr<QCoreApplication> app;
    if (options.image.isEmpty()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(qtArgc, qtArgv);
    } else {
        app = std::make_unique<QCoreApplication>(qtArgc, qtArgv);
    }

    try {
        return run(options);
    } catch (const UsageError& e) {
        printError(QString::fromStdString(e.what()));
        return kExitUsage;
    } catch (const std::bad_alloc&) {
        printError(QStringLiteral("not enough memory"));
        return kExitFailure;
    } catch (const std::exception& e) {
        printError(QString::fromLocal8Bit(e.what()));
        return kExitFailure;
    }
}
