// libFuzzer target: arbitrary bytes as source text through readSourceArrays, then every array
// found through decodeArray, as bitloom-cli --decode and the window's Open Array run them.
// Reading text never throws: a value that is no byte marks its own array, whose decoding then
// throws that message. An array decodes at the size its file states, and at sizes that fit its
// byte count in every layout, to a matrix whose every pixel is the bit bitPosition names; a
// wrong count throws ByteCountError. Anything else (a crash, a sanitizer report, a hang, a
// mismatch) is a fault.

#include "base/Errors.h"
#include "codegen/ArrayDecode.h"
#include "codegen/Layout.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

using namespace bitloom;

namespace {

// A failed check names its line in the report.
void check(bool condition, int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "fuzz_arrays.cpp:%d: check failed\n", line);
        std::abort();
    }
}

// Every pixel is its bit; nothing else was read.
void checkMatrix(const MatrixBitmap& matrix, const SourceArray& array, int width, int height,
                 const Layout& layout) {
    check(matrix.Width() == width && matrix.Height() == height &&
          matrix.pixelFormat() == PixelFormat::pf1bit);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const BitPosition p = bitPosition(x, y, width, height, layout);
            check(p.byte >= 0 && std::size_t(p.byte) < array.bytes.size() && p.bit >= 0 && p.bit < 8);
            const bool ink = (array.bytes[std::size_t(p.byte)] >> p.bit) & 1;
            check((matrix.GetPixel(x, y) == kBlack) == ink);
        }
}

// The array decodeArray takes for a name: the first of that name; for none, the first without an
// error, else the first.
const SourceArray& chosenArray(const ArrayFile& file, const std::string& name) {
    for (const SourceArray& a : file.arrays)
        if (name.empty() ? a.error.empty() : a.name == name)
            return a;
    return file.arrays.front();
}

void decodeAt(const ArrayFile& file, const std::string& name, std::optional<int> width,
              std::optional<int> height, std::optional<Layout> layout) {
    DecodeRequest request;
    request.arrayName = name;
    request.width = width;
    request.height = height;
    request.layout = layout;
    const SourceArray& array = chosenArray(file, name);
    const std::optional<int> w = width ? width : array.width;
    const std::optional<int> h = height ? height : array.height;
    const Layout l = layout ? *layout : array.layout.value_or(Layout{});
    const bool sized = w && h && *w >= 1 && *w <= 32767 && *h >= 1 && *h <= 32767;
    try {
        const DecodedArray decoded = decodeArray(file, request);
        check(array.error.empty() && sized);
        checkMatrix(decoded.matrix(), array, *w, *h, l);
    } catch (const ByteCountError&) {
        check(array.error.empty() && sized);
        check(std::uint64_t(layoutGeometry(*w, *h, l).byteCount()) != array.bytes.size());
    } catch (const Error& e) {
        check(array.error.empty() ? !sized : array.error == e.what());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ArrayFile file;
    file.arrays = readSourceArrays(text);
    std::size_t decoded = 0;
    for (const SourceArray& array : file.arrays) {
        check(array.line >= 1);
        check(array.error.empty() || array.bytes.empty());
        if (++decoded > 4)
            break;
        decodeAt(file, array.name, std::nullopt, std::nullopt, std::nullopt);
        // Sizes the bytes fill in the rows layout, then those same sizes in every layout.
        const std::size_t count = array.bytes.size();
        if (count == 0 || count > 4096)
            continue;
        for (const int width : {1, 7, 8, 9, 16, 17}) {
            const std::size_t perRow = std::size_t((width + 7) / 8);
            if (count % perRow != 0)
                continue;
            const int height = int(count / perRow);
            for (std::uint8_t code = 0; code < 8; ++code) {
                Layout layout;
                Layout::fromCode(code, layout);
                decodeAt(file, array.name, width, height, layout);
            }
        }
    }
    return 0;
}
