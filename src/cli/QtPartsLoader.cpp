#include "QtPartsLoader.h"

#include "base/Errors.h"
#include "base/PosixFile.h"
#include "matrix/files/QtPictures.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <limits>
#include <string>

namespace bitloom {

namespace {

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// a + b, or the largest value where the sum would not fit.
std::uint64_t endOf(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max()
                                                             : a + b;
}

// The bytes an ELF file of this class declares: the end of its section header table and of
// every segment the loader maps.
template <class Header, class ProgramHeader>
std::uint64_t declaredSize(const PosixFile& file, std::uint64_t size) {
    Header header;
    if (size < sizeof header)
        return sizeof header;
    file.readAt(&header, sizeof header, 0);
    std::uint64_t needed = sizeof header;
    if (header.e_shoff != 0)
        needed = std::max(needed, endOf(header.e_shoff, std::uint64_t(std::max<unsigned>(header.e_shnum, 1)) *
                                                            header.e_shentsize));
    const std::uint64_t programHeaders =
        endOf(header.e_phoff, std::uint64_t(header.e_phnum) * header.e_phentsize);
    needed = std::max(needed, programHeaders);
    if (programHeaders > size || header.e_phentsize < sizeof(ProgramHeader))
        return needed;
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        ProgramHeader segment;
        file.readAt(&segment, sizeof segment,
                    std::int64_t(header.e_phoff + std::uint64_t(i) * header.e_phentsize));
        needed = std::max(needed, endOf(segment.p_offset, segment.p_filesz));
    }
    return needed;
}

// The loader maps the library's file and reads it where its headers point. A file cut short
// would be mapped past its end, and the first read there ends the process with SIGBUS; a FIFO
// would keep the loader waiting for a writer for good. So the library is opened only when it is
// a regular file holding every byte its ELF header declares. Throws Error naming the file.
void checkLibraryFile(const std::string& path) {
    const PosixFile file = PosixFile::openForReading(path);
    const FileStatus status = file.status();
    if (!status.isRegular())
        throw Error(path + " is not a regular file");
    const auto size = std::uint64_t(std::max<std::int64_t>(status.size, 0));
    unsigned char ident[EI_NIDENT] = {};
    if (size >= sizeof ident)
        file.readAt(ident, sizeof ident, 0);
    if (size < sizeof ident || std::memcmp(ident, ELFMAG, SELFMAG) != 0)
        throw Error(path + " is not a shared library (no ELF header)");
    const std::uint64_t needed = ident[EI_CLASS] == ELFCLASS64
                                     ? declaredSize<Elf64_Ehdr, Elf64_Phdr>(file, size)
                                     : declaredSize<Elf32_Ehdr, Elf32_Phdr>(file, size);
    if (needed > size)
        throw Error(path + " is cut short: its ELF header declares " + std::to_string(needed) +
                    " bytes and the file holds " + std::to_string(size));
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
        try {
            checkLibraryFile(path);
        } catch (const Error& e) {
            reason = e.what();
            break;
        }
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
