#include "QtPartsLoader.h"

#include "base/Errors.h"
#include "base/PosixFile.h"
#include "matrix/files/QtPictures.h"

#include <cstring>
#include <dlfcn.h>
#include <string>

namespace bitloom {

namespace {

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

const QtParts* checkedParts(void* library, const std::string& path) {
    using Entry = const QtParts* (*)();
    const auto entry = reinterpret_cast<Entry>(::dlsym(library, kQtPartsEntry));
    const QtParts* parts = entry ? entry() : nullptr;
    if (!parts || parts->size != sizeof(QtParts) ||
        std::strcmp(parts->version, BITLOOM_QT_PARTS_VERSION) != 0) {
        ::dlclose(library);
        throw Error(path + " belongs to another version of bitloom-cli (" BITLOOM_QT_PARTS_VERSION ")");
    }
    return parts;
}

const QtParts* loadQtParts() {
    const std::string programFolder = folderOf(resolveLinks("/proc/self/exe"));
    const std::string candidates[] = {
        programFolder + '/' + kQtPartsFile,
        programFolder + '/' + BITLOOM_QT_PARTS_RELATIVE_DIR + '/' + kQtPartsFile,
    };
    std::string reason;
    for (const std::string& path : candidates) {
        if (!tryFileStatus(path))
            continue;
        // Kept open for the rest of the run: the table points into it.
        if (void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
            return checkedParts(library, path);
        reason = ::dlerror();
        break;
    }
    if (reason.empty())
        reason =
            "no " + std::string(kQtPartsFile) + " in " + programFolder + " or " + folderOf(candidates[1]);
    throw Error("text rendering, the pictures Qt decodes and sending need bitloom-cli's library " +
                std::string(kQtPartsFile) + ", which can't be loaded: " + reason);
}

} // namespace

const QtParts& qtParts() {
    // A failed first call leaves the static unset, so the next call tries again.
    static const QtParts* const parts = loadQtParts();
    return *parts;
}

// bitloom-cli's picture reading goes through the library for the formats Qt decodes.
MatrixBitmap readWithQt(const InputFile& file, const std::uint8_t* head, std::size_t headSize) {
    return qtParts().readWithQt(file, head, headSize);
}

PictureFacts qtFacts(const InputFile& file) {
    return qtParts().qtFacts(file);
}

void readWithQtGrey(const InputFile& file, const std::uint8_t* head, std::size_t headSize,
                    GreyRowSink& sink) {
    qtParts().readWithQtGrey(file, head, headSize, sink);
}

std::function<GreyPicture(int)> qtReducedDecoder(const InputFile& file, const std::uint8_t* head,
                                                 std::size_t headSize) {
    return qtParts().qtReducedDecoder(file, head, headSize);
}

void readWithQtFrames(const InputFile& file, const std::uint8_t* head, std::size_t headSize,
                      const QtFrameTarget& target) {
    qtParts().readWithQtFrames(file, head, headSize, target);
}

} // namespace bitloom
