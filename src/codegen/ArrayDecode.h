#pragma once
// Reading byte arrays back into the matrix: the arrays of C/C++, Pascal or Basic source (Bitloom's
// own or any array of numbers), or a binary file, decoded with a size and a layout.

#include "Layout.h"
#include "matrix/Errors.h"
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
};

// Every array of numbers in the text, in order. Numbers in hexadecimal (0x1F, $1F, &h1F, 1Fh),
// decimal or binary notation (0b..., %..., &b..., B... as Arduino writes it); comments and
// strings skipped. Throws Error naming the line for a number that is no byte.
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

// Reads the file. Detect takes a file as binary when it holds bytes no source text has (NUL and
// other control characters besides tab, line ends and form feed). Errors (the file can't be read,
// source text with no array, a number that is no byte) throw Error naming the file.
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

// The array the request names (Error when the file has no such array, listing those it has),
// decoded at the request's size and layout.
DecodedArray decodeArray(const ArrayFile& file, const DecodeRequest& request);

} // namespace bitloom
