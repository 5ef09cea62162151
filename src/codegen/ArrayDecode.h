#pragma once
// Reading byte arrays back into the matrix: the arrays of C/C++, Pascal or Basic source (Bitloom's
// own or any array of numbers), or a binary file, decoded with a size and a layout.

#include "Layout.h"
#include "base/Errors.h"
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
    // Set when the array holds a value that is no byte (300, 0x1FF, -129, 0x1G) or has no end:
    // the message, naming the line and the text. Decoding the array throws it; the file's other
    // arrays are unaffected, so a sketch's int array doesn't stop its bitmap from being read.
    std::string error;
};

// Every array of numbers in the text, in order: C/C++ (`name[] = {...}`, nested braces
// flattened), Pascal (`name: array[...] of byte = (...)`) or Basic (a run of Data lines, named
// by the label before it), the language told by our header comment or by the arrays found.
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

// What the user asks for; unset fields come from the array's own header, else the defaults
// (no size: an Error asking for one; no layout: rows).
struct DecodeRequest {
    std::optional<int> width;
    std::optional<int> height;
    std::optional<Layout> layout;
    std::string arrayName; // empty: the first array
};

struct DecodedArray {
    MatrixBitmap matrix;
    Layout layout;
    std::string name;
};

// The array the request names (Error when the file has no such array, listing those it has; the
// first array without an error when it names none), decoded at the request's size and layout.
// The array's own error, a missing size and a wrong byte count (ByteCountError) throw.
DecodedArray decodeArray(const ArrayFile& file, const DecodeRequest& request);

} // namespace bitloom
