// bitloom-cli: the command-line converter for build pipelines. It runs the same core code as the
// window's Generate, so its output is byte for byte what the window would produce.

#include "CliOptions.h"
#include "codegen/FileSink.h"
#include "codegen/Generate.h"
#include "matrix/Canvas.h"
#include "matrix/Fonts.h"
#include "matrix/ImageImport.h"
#include "matrix/MatrixBitmap.h"
#include "matrix/TextRender.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTimeZone>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <new>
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

// SOURCE_DATE_EPOCH, when set, fixes the header's date line for reproducible builds.
std::unique_ptr<Clock> makeClock() {
    const QByteArray epoch = qgetenv("SOURCE_DATE_EPOCH");
    if (epoch.isEmpty())
        return std::make_unique<SystemClock>();
    bool ok = false;
    const qlonglong seconds = epoch.toLongLong(&ok);
    if (!ok || seconds < 0)
        throw UsageError("SOURCE_DATE_EPOCH: '" + epoch.toStdString() + "' is not a whole number of seconds");
    return std::make_unique<FixedClock>(QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()));
}

MatrixBitmap buildMatrix(const CliOptions& options) {
    if (!options.image.isEmpty())
        return readPictureFile(options.image);

    const QString face = ensureDefaultTypeface();
    if (options.font == defaultTypefaceName() && face != defaultTypefaceName())
        printError(QStringLiteral("no Tahoma typeface here; rendering with \"%1\" instead").arg(face));
    MatrixBitmap matrix(options.width, options.height);
    Canvas canvas(matrix);
    TextRenderSettings settings;
    settings.text = options.text;
    settings.fontName = options.font;
    settings.fontSize = options.size;
    settings.bold = options.bold;
    settings.italic = options.italic;
    settings.underline = options.underline;
    settings.autoSize = options.autoSize;
    settings.matrixWidth = options.width;
    settings.matrixHeight = options.height;
    settings.offsetX = options.offsetX;
    settings.offsetY = options.offsetY;
    settings.flipHorizontal = options.flipH;
    settings.flipVertical = options.flipV;
    renderText(canvas, settings);
    return matrix;
}

void writeToStdout(const char* data, std::size_t n) {
    while (n > 0) {
        const ssize_t done = ::write(STDOUT_FILENO, data, n);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            throw IoError(done < 0 ? errno : EIO, "standard output", "write");
        data += done;
        n -= std::size_t(done);
    }
}

// A file name for the code file beside `target`, unused until the generator creates it.
std::string reserveTempName(const std::string& target) {
    std::string pattern = target + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        throw IoError(errno, target, "create");
    ::close(fd);
    return pattern;
}

int run(const CliOptions& options) {
    const std::unique_ptr<Clock> clock = makeClock();
    MatrixBitmap matrix = buildMatrix(options);
    MatrixBitmap generatorCopy;

    GenerateSettings settings;
    settings.codeMode = options.codeMode;
    settings.rowsChecked = !options.columns;
    settings.comment = !options.noComment;
    settings.hex = !options.decimal;
    settings.recScanMode = options.binScanMode;
    settings.recSize = options.binSize;
    settings.text = options.text;

    const std::string output =
        options.output.isEmpty() ? std::string() : QFile::encodeName(options.output).toStdString();

    if (options.codeMode == CodeBinary) {
        const std::string target =
            output.empty()
                ? QFile::encodeName(QDir::temp().filePath(QStringLiteral("bitloom-cli"))).toStdString()
                : output;
        const std::string temp = reserveTempName(target);
        StringSink memo;
        try {
            makeCode(matrix, generatorCopy, settings, memo, nullptr, *clock, temp);
            if (output.empty()) {
                QFile file(QFile::decodeName(temp.c_str()));
                if (!file.open(QIODevice::ReadOnly))
                    throw IoError(ENOENT, temp, "read");
                const QByteArray bytes = file.readAll();
                writeToStdout(bytes.constData(), std::size_t(bytes.size()));
                ::unlink(temp.c_str());
            } else if (::rename(temp.c_str(), output.c_str()) != 0) {
                throw IoError(errno, output, "write");
            }
        } catch (...) {
            ::unlink(temp.c_str());
            throw;
        }
        return 0;
    }

    if (output.empty()) {
        StringSink memo;
        makeCode(matrix, generatorCopy, settings, memo, nullptr, *clock, std::string());
        writeToStdout(memo.str().data(), memo.str().size());
        return 0;
    }
    FileSink memo(output);
    makeCode(matrix, generatorCopy, settings, memo, nullptr, *clock, std::string());
    memo.commit();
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
        printError(QString::fromStdString(e.what()));
        std::fprintf(stderr, "Try 'bitloom-cli --help'.\n");
        return kExitUsage;
    }
    if (options.help) {
        std::fputs(cliHelpText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("bitloom-cli %s\n", BITLOOM_VERSION);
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
