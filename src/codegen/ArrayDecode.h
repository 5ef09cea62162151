#pragma once
// Reading byte arrays back into the matrix: the arrays of C/C++, Pascal or Basic source (Bitloom's
// own or any array of numbers), or a binary file, decoded with a size and a layout.

#include "Layout.h"
#include "Modes.h"
#include "base/Errors.h"
#include "matrix/Animation.h"
#include "matrix/MatrixBitmap.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bitloom {

// An array found in source text.
struct SourceArray {
    std::string name; // the array's name as written; empty where the source gives none
    std::vector<std::uint8_t> bytes;
    int line = 0; // where the array starts, counted from 1
    // What the file says of the picture: Bitloom's header comment and constants (for the array
    // of a file Bitloom wrote), or an XBM file's #define lines (for its _bits array).
    std::optional<int> width;
    std::optional<int> height;
    std::optional<Layout> layout;
    // Frames: the count our constant NAME_frame_count or header states, else the groups of a
    // nested array whose every group holds as many bytes ({{...}, {...}} in C, ((...), (...)) in
    // Pascal); the delays of the NAME_frame_delays array and the header's frame rate. Without
    // our header, NAME_frame_count and NAME_frame_delays written beside the array NAME count too
    // (the delays alone make as many frames as they hold).
    std::optional<int> frameCount;
    std::vector<int> frameDelaysMs;
    std::optional<int> fps;
    // The text length our NAME_text_length constant states.
    std::optional<int> textLength;
    // Set when the array holds a value that is no byte (300, 0x1FF, -129, 0x1G) or has no end,
    // or holds frames whose counts disagree (frames of unequal length; a declared dimension, a
    // stated frame count or the number of delays other than the frames it holds): the message,
    // naming the line and the counts. Decoding the array throws it; the file's other arrays are
    // unaffected, so a sketch's int array doesn't stop its bitmap from being read.
    std::string error;
};

// Every array of numbers in the text, in order: C/C++ (`name[] = {...}`, nested braces
// flattened), Pascal (`name: array[...] of byte = (...)`) or Basic (a run of Data lines, named
// by the label before it), the language told by our header comment or by the arrays found.
// Our NAME_frame_delays array, after our header, is read as the delays of the array after it;
// without our header, NAME_frame_delays and NAME_frame_count go to the array NAME wherever they stand.
// Numbers in hexadecimal (0x1F, $1F, &h1F, 1Fh), decimal, octal (C's leading 0, &o) or binary
// notation (0b..., %..., &b..., B... as Arduino writes it), -128..-1 as a signed char holds
// them; comments and strings skipped. Arrays of names, strings, fractions or expressions are no
// arrays of bytes and are left out.
std::vector<SourceArray> readSourceArrays(std::string_view text);

// The size and layout a byte count is checked against; the message says how many bytes were
// found and how many the size needs.
class ByteCountError : public Error {
public:
    using Error::Error;
};

// The matrix of `bytes` decoded as a width x height picture in the layout: a one-bit matrix, ink
// where a bit is 1. A count other than layoutGeometry(width, height, layout).byteCount() throws
// ByteCountError; a size outside 1..32767 throws Error.
MatrixBitmap decodeMatrix(const std::uint8_t* bytes, std::size_t count, int width, int height,
                          const Layout& layout);

// What a file holds: its arrays (source text) or its bytes as one unnamed array (binary).
struct ArrayFile {
    bool binary = false;
    std::vector<SourceArray> arrays;
};

enum class ArrayFileKind { Detect, Source, Binary };

// Reads the file (at most 1 GiB). Detect takes a file as binary when its name ends in .bin (any
// case) or it holds bytes no source text has (NUL and other control characters besides tab, line ends and
// form feed; a DOS end-of-file mark at the very end is allowed). Errors (the file can't be read, is empty, or
// is source text with no array) throw Error naming the file.
ArrayFile readArrayFile(const QString& path, ArrayFileKind kind = ArrayFileKind::Detect);
// The same for a name as the system's bytes, which need not be valid text.
ArrayFile readArrayFile(const QByteArray& localPath, ArrayFileKind kind = ArrayFileKind::Detect);

// The items a code file may hold before the picture's bytes, as the "Binary Format:" items "Scan
// Mode", "Size", "Frame Count" and "FPS" (bitloom-cli --bin-scan-mode, --bin-size,
// --bin-frame-count, --bin-fps) write them: the layout's code byte, the width and the height, the
// frame count, 16 bits each, low byte first, then the frame rate byte. Where the frames' delays
// stand (--bin-delays), 16 bits each, is told by `delays`: a table after these items or after the
// last frame, or one delay before or after each frame's bytes.
struct CodeFileHeader {
    bool scanMode = false;
    bool size = false;
    bool frameCount = false;
    bool fps = false;
    BinMode delays = BinMode::NoDelays;
    // The items before the delay table or the first frame.
    std::size_t byteCount() const noexcept {
        return (scanMode ? 1u : 0u) + (size ? 4u : 0u) + (frameCount ? 2u : 0u) + (fps ? 1u : 0u);
    }
    // Frames may follow: a frame count or delays are told.
    bool hasFrames() const noexcept { return frameCount || fps || delays != BinMode::NoDelays; }
    friend bool operator==(const CodeFileHeader& a, const CodeFileHeader& b) noexcept {
        return a.scanMode == b.scanMode && a.size == b.size && a.frameCount == b.frameCount &&
               a.fps == b.fps && a.delays == b.delays;
    }
};

// What the header items of an array say.
struct CodeFileHeaderValues {
    std::optional<int> width;
    std::optional<int> height;
    std::optional<Layout> layout;
    std::optional<int> frameCount;
    std::optional<int> fps;
};

// Reads the header items at the start of the array's bytes. An array shorter than the items, or a
// scan mode byte that names no layout, throws Error beginning with `subject` ("The file").
CodeFileHeaderValues readCodeFileHeader(const SourceArray& array, const CodeFileHeader& header,
                                        const std::string& subject = "The array");

// The header items that a binary file holds by themselves: the size, with or without the scan
// mode byte before it, when the byte count is exactly the items plus a picture of that size in
// that layout (the stated one, else `layout`, else rows), the size and the scan mode byte are
// valid, and they agree with the width, height and layout given. No items when none fit so.
CodeFileHeader recogniseCodeFileHeader(const SourceArray& array, std::optional<int> width = {},
                                       std::optional<int> height = {}, std::optional<Layout> layout = {});

// What the user asks for; unset fields come from the array's own header, else the defaults
// (no size: an Error asking for one; no layout: rows).
struct DecodeRequest {
    std::optional<int> width;
    std::optional<int> height;
    std::optional<Layout> layout;
    std::string arrayName; // empty: the first array
    // The header items the bytes start with, which state the size and layout where the fields
    // above don't. Unset: a binary file whose bytes don't make the picture as they are is
    // looked at for header items (recogniseCodeFileHeader).
    std::optional<CodeFileHeader> header;
};

struct DecodedArray {
    // Every frame with its delay and the frame rate: the file's where it states them, else
    // Animation's defaults. One picture: one frame.
    Animation animation;
    Layout layout;
    std::string name;
    CodeFileHeader header;         // the header items read before the picture's bytes
    std::optional<int> textLength; // the text length the file states (SourceArray::textLength)

    // The picture, or the first frame.
    const MatrixBitmap& matrix() const { return animation.frame(0); }
};

// The array the request names (Error when the file has no such array, listing those it has; the
// first array without an error when it names none), decoded at the request's size and layout.
// The array's own error, a missing size and a wrong byte count (ByteCountError) throw.
//
// An array of F frames (SourceArray::frameCount, F >= 2) that holds F times the bytes of the
// picture decodes to F frames, each in the layout as one picture; any other count is decoded as
// one picture. A code file's frames follow its told header items: the frame count the file
// states, else, with delays, as many frames as its bytes hold; with neither, one picture.
DecodedArray decodeArray(const ArrayFile& file, const DecodeRequest& request);

} // namespace bitloom
