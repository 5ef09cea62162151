#include "FCODE.h"

#include "LineScanner.h"
#include "base/Ascii.h"
#include "base/Errors.h"
#include "matrix/MatrixBitmap.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace bitloom {

namespace {

constexpr std::size_t kChunkSize = 1 << 20;

const char* placeholderFor(CodeMode codeMode) {
    switch (codeMode) {
    case CodeMode::C:
        return "[]";
    case CodeMode::Pascal:
        return "@@";
    case CodeMode::Basic:
        return "basiccount";
    default:
        return nullptr;
    }
}

// C's declaration of the array up to its opening brace. The Arduino flavour says how to read an
// array in flash. The text holds no "[]" but the placeholder and no comma.
std::string cArrayOpening(CStyle style, const std::string& name, bool frames) {
    switch (style) {
    case CStyle::Header:
        return "static const uint8_t " + name + "[]=\r\n{\r\n";
    case CStyle::Arduino:
        return "// In flash on AVR: read it with pgm_read_byte(&" + name + (frames ? "[frame][i]" : "[i]") +
               ")\r\n"
               "// or pass it to draw calls that take PROGMEM data (Adafruit GFX or u8g2).\r\n"
               "static const uint8_t " +
               name + "[] PROGMEM =\r\n{\r\n";
    default:
        return "const unsigned char " + name + "[]=\r\n{\r\n";
    }
}

// The number text of every byte value for one language and radix.
struct NumberTable {
    // Eight bytes a number, so that the scan copies each with one fixed-size store.
    char text[256][8];
    int length = 0;

    NumberTable(bool hex, CodeMode codeMode) {
        static const char digits[] = "0123456789ABCDEF";
        const char* prefix = codeMode == CodeMode::C ? "0x" : codeMode == CodeMode::Pascal ? "$" : "&h";
        for (int v = 0; v < 256; ++v) {
            char* out = text[v];
            if (hex) {
                const int p = int(std::strlen(prefix));
                std::memcpy(out, prefix, std::size_t(p));
                out[p] = digits[v >> 4];
                out[p + 1] = digits[v & 15];
                out[p + 2] = ',';
                length = p + 3;
            } else {
                std::snprintf(out, sizeof text[v], "%-3d,", v);
                length = 4;
            }
        }
    }
};

// "#" for 1 and "." for 0, each followed by a space: from bit 7 down, or from bit 0 up for a
// layout whose first pixel is in bit 0, so that the comment shows the pixels in their order.
struct BitPictureTable {
    char text[256][16];
    explicit BitPictureTable(bool lsbFirst) {
        for (int v = 0; v < 256; ++v)
            for (int b = 0; b < 8; ++b) {
                const int bit = lsbFirst ? 1 << b : 0x80 >> b;
                text[v][2 * b] = (v & bit) ? '#' : '.';
                text[v][2 * b + 1] = ' ';
            }
    }
};

const BitPictureTable& bitPictures(BitOrder order) {
    static const BitPictureTable msbFirst(false), lsbFirst(true);
    return order == BitOrder::LsbFirst ? lsbFirst : msbFirst;
}

std::int64_t parseDelay(const std::string& item) {
    const char* s = item.c_str();
    const char* p = s;
    if (*p == '+' || *p == '-')
        ++p;
    bool digits = *p != '\0';
    for (const char* q = p; *q; ++q)
        digits = digits && (*q >= '0' && *q <= '9');
    if (!digits)
        throw ConvertError("'" + item + "' is not a valid integer value");
    errno = 0;
    const long long value = std::strtoll(s, nullptr, 10);
    if (errno == ERANGE)
        throw ConvertError("'" + item + "' is not a valid integer value");
    return value;
}

} // namespace

std::string replaceAllIgnoringCase(const std::string& text, const std::string& pattern,
                                   const std::string& with) {
    if (pattern.empty())
        return text;
    std::string result;
    result.reserve(text.size());
    const char first = lowerAscii(pattern[0]);
    std::size_t i = 0;
    while (i < text.size()) {
        if (lowerAscii(text[i]) == first && text.size() - i >= pattern.size()) {
            std::size_t k = 1;
            while (k < pattern.size() && lowerAscii(text[i + k]) == lowerAscii(pattern[k]))
                ++k;
            if (k == pattern.size()) {
                result += with;
                i += pattern.size();
                continue;
            }
        }
        result += text[i++];
    }
    return result;
}

Layout TCODE::layout() const noexcept {
    return Layout{ScanMode, BitOrder, Pages, UnlitEdge};
}

TextSink& TCODE::memo() const {
    if (!Memo)
        throw Error("The code generator has no text buffer");
    return *Memo;
}

const MatrixBitmap& TCODE::bitmap() const {
    if (!Bitmap)
        throw Error("The code generator has no picture");
    return *Bitmap;
}

void TCODE::Clear() {
    memo().clear();
    fstarted = false;
}

long long TCODE::predictedCount() const {
    if (!Bitmap || !isTextCode(CodeMode) || ScanMode > bitloom::ScanMode::Columns)
        return 0;
    const long long frames = textFrames() ? FrameCount : 1;
    return frames * layoutGeometry(Bitmap->Width(), Bitmap->Height(), layout()).byteCount();
}

// What Stop puts in place of the placeholder: C keeps the brackets around the count. The frames
// of an animation make the count two: C's [frames][bytes], Pascal's 0..frames-1, 0..bytes-1.
std::string TCODE::filledPlaceholder(long long count) const {
    if (textFrames() && CodeMode != bitloom::CodeMode::Basic) {
        const std::string perFrame = std::to_string(count / FrameCount);
        if (CodeMode == bitloom::CodeMode::C)
            return "[" + std::to_string(FrameCount) + "][" + perFrame + "]";
        return std::to_string(FrameCount - 1) + ", 0.." + std::to_string(count / FrameCount - 1);
    }
    const std::string number = std::to_string(count);
    return CodeMode == bitloom::CodeMode::C ? "[" + number + "]" : number;
}

// The lines that open frame number fcount of an animation: a comment naming it and its delay,
// then C's brace or Pascal's parenthesis.
std::string TCODE::frameOpening() const {
    const std::int64_t frame = fframe;
    std::string name = "frame " + std::to_string(frame);
    if (DelayListBox && frame < std::int64_t(DelayListBox->size()))
        name += ": " + (*DelayListBox)[std::size_t(frame)] + " ms";
    switch (CodeMode) {
    case bitloom::CodeMode::C:
        return "\t// " + name + "\r\n\t{\r\n";
    case bitloom::CodeMode::Pascal:
        return "\t// " + name + "\r\n\t(\r\n";
    default:
        return "' " + name + "\r\n";
    }
}

void TCODE::Start() {
    TextSink& out = memo();
    fcount = 0;
    fframe = 0;
    std::string opening;
    switch (CodeMode) {
    case bitloom::CodeMode::C:
        opening = cArrayOpening(CStyle, CodeName, textFrames());
        break;
    case bitloom::CodeMode::Pascal:
        opening = "const " + CodeName +
                  (textFrames() ? ": array[0..@@] of byte=\r\n(\r\n" : ": array[1..@@] of byte=\r\n(\r\n");
        break;
    case bitloom::CodeMode::Basic:
        opening = CodeName + ":\t'  basiccount Byte\r\n";
        break;
    default:
        break;
    }
    const char* placeholder = placeholderFor(CodeMode);
    if (!placeholder) {
        out.append(opening);
        fstarted = false;
        return;
    }
    fpredicted = predictedCount();
    const std::string prefix = out.text();
    frawHead = prefix + opening;
    ffilledHead = replaceAllIgnoringCase(frawHead, placeholder, filledPlaceholder(fpredicted));
    if (ffilledHead.compare(0, prefix.size(), prefix) == 0)
        out.append(std::string_view(ffilledHead).substr(prefix.size()));
    else
        out.setText(ffilledHead); // a placeholder stood in the text before the opening
    fownEnd = out.size();
    fstarted = true;
}

void TCODE::Process() {
    if (ScanMode > bitloom::ScanMode::Columns)
        return;
    if (isTextCode(CodeMode))
        TextLines();
    else
        BinaryFrame();
}

void TCODE::TextLines() {
    TextSink& out = memo();
    // Text that someone else appended since the generator's last write may hold a placeholder
    // the count filled in at Start never saw; Stop must then redo the whole text.
    const bool ownSoFar = fstarted && out.size() == fownEnd;
    LineScanner scanner(bitmap(), layout(), BackColor, Invert);
    const long long lines = scanner.lineCount();
    const int n = scanner.bytesPerLine();
    if (ProgressBar)
        ProgressBar->setTotalParts(lines);

    const NumberTable numbers(hex, CodeMode);
    const BitPictureTable& pictures = bitPictures(BitOrder);
    const std::string prefix = CodeMode >= bitloom::CodeMode::Basic ? "Data " : "\t";
    const std::string mark = CodeMode <= bitloom::CodeMode::Pascal ? "\t//\t" : "\t'\t";
    const std::size_t pictureLength = CommentSpace ? 17 : 16;
    const bool frames = textFrames();
    if (frames)
        out.append(frameOpening());
    // The count in each line's comment: the bytes of the frame so far.
    std::int64_t counted = 0;

    const std::size_t lineMax = prefix.size() + std::size_t(n) * std::size_t(numbers.length) +
                                (Comment ? mark.size() + 24 + 2 + std::size_t(n) * pictureLength : 0) + 2;
    // The closing "};" or ");" follows at Stop: room for it keeps the buffer from growing. An
    // animation's first frame makes room for all of them and their opening and closing lines.
    if (!frames)
        out.reserve(std::size_t(lines) * lineMax + 2);
    else if (fframe == 0)
        out.reserve(std::size_t(FrameCount) * (std::size_t(lines) * lineMax + 48) + 2);

    std::vector<std::uint8_t> bytes(std::size_t(n) + 1);
    // Lines are written straight into the chunk, which is handed on once it holds kChunkSize
    // bytes: room for one more line and 8 bytes of slack for the last number's store. It is
    // left uninitialised and no larger than the text, so a small picture costs no 1 MiB clear.
    const std::size_t chunkSize = std::min(kChunkSize, std::size_t(lines) * lineMax) + lineMax + 8;
    const std::unique_ptr<char[]> chunk(new char[chunkSize]);
    std::size_t used = 0;
    char* lastLine = nullptr;
    for (long long l = 0; l < lines; ++l) {
        scanner.packLine(l, bytes.data());
        char* const start = chunk.get() + used;
        char* p = start;
        std::memcpy(p, prefix.data(), prefix.size());
        p += prefix.size();
        for (int i = 0; i < n; ++i) {
            std::memcpy(p, numbers.text[bytes[std::size_t(i)]], 8);
            p += numbers.length;
        }
        fcount += n;
        counted += n;
        if (Comment) {
            std::memcpy(p, mark.data(), mark.size());
            p += mark.size();
            char count[32];
            const long long shown = frames ? counted : fcount;
            const int c = hex ? std::snprintf(count, sizeof count, "%04llX", shown)
                              : std::snprintf(count, sizeof count, "%-6lld", shown);
            std::memcpy(p, count, std::size_t(c));
            p += c;
            *p++ = '\t';
            *p++ = '\t';
            for (int i = 0; i < n; ++i) {
                std::memcpy(p, pictures.text[bytes[std::size_t(i)]], 16);
                p += 16;
                if (CommentSpace)
                    *p++ = ' ';
            }
        }
        *p++ = '\r';
        *p++ = '\n';
        used += std::size_t(p - start);
        lastLine = start;
        // The last line stays in the chunk, so that a frame's last comma can still be taken out.
        if (used >= kChunkSize && l + 1 < lines) {
            out.append(std::string_view(chunk.get(), used));
            used = 0;
        }
        if (ProgressBar)
            ProgressBar->setPartsComplete(l + 1);
    }
    if (frames) {
        // Each frame's bytes end without a comma, as the array's last byte does.
        lastLine[prefix.size() + std::size_t(n) * std::size_t(numbers.length) - 1] = ' ';
    }
    out.append(std::string_view(chunk.get(), used));
    if (frames) {
        // The frame's closing bracket, followed by a comma up to the last frame, which has a
        // blank in its place as the last element of an array has.
        const char* separator = fframe + 1 < FrameCount ? "," : " ";
        if (CodeMode == bitloom::CodeMode::C)
            out.append(std::string("\t}") + separator + "\r\n");
        else if (CodeMode == bitloom::CodeMode::Pascal)
            out.append(std::string("\t)") + separator + "\r\n");
        ++fframe;
    }
    if (ownSoFar)
        fownEnd = out.size();
}

void TCODE::Stop() {
    TextSink& out = memo();
    const bool untouched = fstarted && out.size() == fownEnd;
    if (CodeMode == bitloom::CodeMode::C)
        out.append("};");
    else if (CodeMode == bitloom::CodeMode::Pascal)
        out.append(");");

    if (const char* placeholder = placeholderFor(CodeMode)) {
        // The count went in at Start. Redo the whole text as written when the run did not
        // produce the predicted count or someone else wrote into the buffer meanwhile.
        if (!(untouched && fcount == fpredicted)) {
            std::string text = out.text();
            if (fstarted && text.compare(0, ffilledHead.size(), ffilledHead) == 0)
                text = frawHead + text.substr(ffilledHead.size());
            out.setText(replaceAllIgnoringCase(text, placeholder, filledPlaceholder(fcount)));
        }
    }
    fstarted = false;

    // The last element loses its comma; an animation's frames have each ended their own lists
    // (TextLines).
    if (textFrames())
        return;
    if (const auto comma = out.lastIndexOf(','))
        out.setCharAt(*comma, ' ');
}

TCODE::~TCODE() {
    if (ffile)
        ffile->abandon();
}

ByteSink& TCODE::file() const {
    if (!ffile)
        throw Error("The code generator's code file is not open");
    return *ffile;
}

void TCODE::StartFile() {
    fcount = 0;
    if (!File)
        throw Error("The code generator has no code file");
    File->begin();
    ffile = File;
    ByteSink& out = *ffile;
    if (RecScanMode) // a scan mode the generator doesn't scan is recorded as it is
        out.put(ScanMode > bitloom::ScanMode::Columns ? static_cast<std::uint8_t>(ScanMode)
                                                      : layout().code());
    if (RecColorMode)
        out.put(0);
    if (RecSize) {
        out.putWord(SizeX);
        out.putWord(SizeY);
    }
    if (RecFrameCount)
        out.putWord(FrameCount);
    if (RecFPS)
        out.put(FPS);
    if (BinMode == bitloom::BinMode::DelayTableOnly || BinMode == bitloom::BinMode::DelayTableBeforeFrames)
        writeDelayTable();
}

void TCODE::BinaryFrame() {
    if (BinMode == bitloom::BinMode::DelayBeforeFrame)
        writeDelay(fcount);
    if (BinMode == bitloom::BinMode::NoDelays || (BinMode >= bitloom::BinMode::DelayAfterFrame &&
                                                  BinMode <= bitloom::BinMode::DelayTableBeforeFrames)) {
        ByteSink& out = file();
        LineScanner scanner(bitmap(), layout(), BackColor, Invert);
        const long long lines = scanner.lineCount();
        std::vector<std::uint8_t> bytes(std::size_t(scanner.bytesPerLine()) + 1);
        if (ProgressBar)
            ProgressBar->setTotalParts(lines);
        for (long long l = 0; l < lines; ++l) {
            scanner.packLine(l, bytes.data());
            out.write(bytes.data(), std::size_t(scanner.bytesPerLine()));
            if (ProgressBar)
                ProgressBar->setPartsComplete(l + 1);
        }
    }
    if (BinMode == bitloom::BinMode::DelayAfterFrame)
        writeDelay(fcount);
    ++fcount;
}

void TCODE::StopFile() {
    if (BinMode == bitloom::BinMode::DelayTableAfterFrames)
        writeDelayTable();
    ByteSink& out = file();
    ffile = nullptr;
    out.finish();
}

void TCODE::writeDelay(std::int64_t index) {
    if (!DelayListBox || index < 0 || std::uint64_t(index) >= DelayListBox->size())
        throw ListIndexError(index);
    file().putWord(static_cast<std::uint16_t>(parseDelay((*DelayListBox)[std::size_t(index)]) & 0xFFFF));
}

void TCODE::writeDelayTable() {
    if (!DelayListBox)
        return;
    ByteSink& out = file();
    for (const std::string& item : *DelayListBox)
        out.putWord(static_cast<std::uint16_t>(parseDelay(item) & 0xFFFF));
}

} // namespace bitloom
