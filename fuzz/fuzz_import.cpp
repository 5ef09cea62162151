// libFuzzer target: arbitrary bytes as a picture file through readPictureFile, the function the
// window and bitloom-cli call, plain and prepared (fitted into 64 x 32 and dithered, which reads
// the picture's grey levels instead). A picture either reads into a matrix of 1 to 32767 pixels a
// side or is refused with the import's message; anything else (a crash, a sanitizer report, a
// hang, an allocation beyond the matrix's own size) is a fault.

#include "base/Errors.h"
#include "matrix/files/ImageImport.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

int memoryFile() {
    static const int fd = [] {
        const int d = ::memfd_create("fuzz-picture", 0);
        if (d < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        return d;
    }();
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Qt's image plugins need an application object; the offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fd = memoryFile();
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != ssize_t(size))
        std::abort();
    const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
    try {
        const bitloom::MatrixBitmap m = bitloom::readPictureFile(path);
        if (m.Width() < 1 || m.Width() > 32767 || m.Height() < 1 || m.Height() > 32767)
            std::abort();
    } catch (const bitloom::Error& e) {
        if (!QString::fromStdString(e.what()).startsWith(QStringLiteral("Cannot open file \"")))
            std::abort();
    }
    bitloom::PrepareSettings prepared;
    prepared.size = bitloom::SizeMode::Fit;
    prepared.width = 64;
    prepared.height = 32;
    prepared.reduction = bitloom::Reduction::FloydSteinberg;
    try {
        const bitloom::MatrixBitmap m = bitloom::readPictureFile(path, prepared);
        if (m.Width() != 64 || m.Height() != 32)
            std::abort();
    } catch (const bitloom::Error& e) {
        if (!QString::fromStdString(e.what()).startsWith(QStringLiteral("Cannot open file \"")))
            std::abort();
    }
    return 0;
}
