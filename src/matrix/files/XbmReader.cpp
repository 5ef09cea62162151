/*
 * Reads an XBM picture, a C source text of #define lines for the size and an array of byte or
 * 16-bit values, into a one-bit matrix. One XbmText scanner starts at offset 0 and is shared in
 * order: readHeader consumes the defines and declaration up to the array's "{", and readXbm then
 * reads the values from that position, a fixed number per row. Each value holds its leftmost pixel
 * in its lowest bit, so its bits are reversed before the row is stored. isXbmText only looks for a
 * leading "#define" and does not parse.
 */
#include "XbmReader.h"

#include "base/NumberNotation.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <array>
#include <vector>

namespace bitloom {

namespace {

// The six characters C counts as whitespace; a negative end-of-input value is never a space.
bool isSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A negative end-of-input value fails every range, so loops built on this stop at the end of the
// text.
bool isIdentifier(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The characters of a number as written, for messages.
struct NumberText {
    // Characters past 32 are dropped by add; number gives up after 25, so a message shows at most
    // that many.
    char chars[32];
    int size = 0;
    void add(int c) {
        if (size < int(sizeof chars))
            chars[size++] = char(c);
    }
    QString text() const { return QString::fromLatin1(chars, size); }
};

class XbmText {
public:
    explicit XbmText(const InputFile& file)
        : file_(file)
        , in_(file, 0) {}

    InputScanner& in() { return in_; }

    // Skips whitespace, C comments and, where `commas`, the commas between values.
    void skipSpace(bool commas = false) {
        for (;;) {
            const int c = in_.peek();
            if (isSpace(c) || (commas && c == ',')) {
                in_.get();
                continue;
            }
            if (c != '/')
                return;
            in_.get();
            const int kind = in_.get();
            if (kind == '/') {
                for (int d = in_.get(); d >= 0 && d != '\n'; d = in_.get()) {
                }
            } else if (kind == '*') {
                int previous = 0;
                for (int d = in_.get();; d = in_.get()) {
                    if (d < 0)
                        file_.refuse(QStringLiteral("Its XBM text ends inside a comment."));
                    if (previous == '*' && d == '/')
                        break;
                    previous = d;
                }
            } else {
                // Both the "/" and the character after it are consumed, so the "/" stands two back
                // from the position.
                file_.refuse(QStringLiteral("Its XBM text holds a \"/\" outside a comment, at offset %1.")
                                 .arg(in_.position() - 2));
            }
        }
    }

    QByteArray identifier() {
        QByteArray word;
        for (int c = in_.peek(); isIdentifier(c); c = in_.peek())
            word += char(in_.get());
        return word;
    }

    // A C number in any notation a compiler reads (base/NumberNotation.h): hexadecimal, decimal,
    // octal after a leading 0, binary after "0b", with integer suffixes. Values are kept up to
    // 2^32; the characters read are kept for messages. Nothing is read when no digit stands here.
    bool number(std::uint64_t& value, NumberText& text) {
        value = 0;
        text.size = 0;
        const int first = in_.peek();
        if (first < '0' || first > '9')
            return false;
        // Suffix letters, "x" and "b" prefixes and ' separators are all identifier-like, so the
        // whole token is taken and judged by parseNumber.
        for (int c = first; isIdentifier(c) || c == '\''; c = in_.peek()) {
            text.add(in_.get());
            // A token longer than 24 characters is refused without parsing; text keeps what was
            // read for the caller's message.
            if (text.size > 24)
                return false;
        }
        const ParsedNumber n =
            parseNumber(std::string_view(text.chars, std::size_t(text.size)), NumberDialect::C);
        if (n.kind != NumberKind::Integer)
            return false;
        // Clamping to 2^32 keeps an oversized value oversized for the later range checks:
        // 0x1FFFFFFFF becomes 4294967296, which fails both the side limit and the 16-bit maximum.
        value = std::min<std::uint64_t>(n.value, std::uint64_t(1) << 32);
        return true;
    }

    void skipLine() {
        for (int c = in_.get(); c >= 0 && c != '\n'; c = in_.get()) {
        }
    }

private:
    const InputFile& file_;
    InputScanner in_;
};

// widthText and heightText keep the digits as written, since the values may be clamped. valueBits
// is 8 unless the declaration names a 16-bit type.
struct XbmHeader {
    bool hasWidth = false;
    bool hasHeight = false;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    QString widthText;
    QString heightText;
    int valueBits = 8;
};

bool endsWith(const QByteArray& name, const char* suffix) {
    const QByteArray s(suffix);
    // "_width" matches a name ending in it or the bare name "width"; "mywidth" does not match.
    return name == s.mid(1) || name.endsWith(s);
}

// The defines and the declaration up to the array's "{".
XbmHeader readHeader(const InputFile& file, XbmText& text) {
    XbmHeader h;
    InputScanner& in = text.in();
    for (;;) {
        text.skipSpace();
        const int c = in.peek();
        if (c < 0)
            file.refuse(QStringLiteral("Its XBM text ends before the array of pixels."));
        // The first "{" ends the header, so defines after it are never read.
        if (c == '{') {
            in.get();
            break;
        }
        if (c == '#') {
            in.get();
            text.skipSpace();
            // A later size define replaces an earlier one. Other directives, and defines whose
            // value is not a number, are skipped to the end of their line.
            if (text.identifier() == "define") {
                text.skipSpace();
                const QByteArray name = text.identifier();
                text.skipSpace();
                std::uint64_t value = 0;
                NumberText digits;
                const bool isNumber = text.number(value, digits);
                if (endsWith(name, "_width") && isNumber) {
                    h.hasWidth = true;
                    h.width = value;
                    h.widthText = digits.text();
                } else if (endsWith(name, "_height") && isNumber) {
                    h.hasHeight = true;
                    h.height = value;
                    h.heightText = digits.text();
                }
            }
            text.skipLine();
            continue;
        }
        if (isIdentifier(c)) {
            const QByteArray word = text.identifier();
            // A "short" or "uint16_t" anywhere before the "{" makes the values 16 bits; any other
            // word leaves 8.
            if (word == "short" || word == "uint16_t")
                h.valueBits = 16;
            continue;
        }
        // Consuming one character keeps the loop moving on any punctuation.
        in.get(); // the punctuation of the declaration: [ ] = *
    }
    if (!h.hasWidth || !h.hasHeight)
        file.refuse(QStringLiteral("Its XBM header gives no size Bitloom can use."));
    // The check runs on the 64-bit values, so the int casts in readXbm and readXbmFacts always see
    // 1 to 32767.
    if (h.width < std::uint64_t(MatrixBitmap::kMinSide) || h.width > std::uint64_t(MatrixBitmap::kMaxSide) ||
        h.height < std::uint64_t(MatrixBitmap::kMinSide) || h.height > std::uint64_t(MatrixBitmap::kMaxSide))
        file.refuse(
            QStringLiteral("The picture is %1 x %2 pixels; the matrix takes 1 to 32767 pixels a side.")
                .arg(h.widthText, h.heightText));
    return h;
}

std::uint8_t reversed(std::uint64_t b) {
    // The table is built once, on the first call, and maps each byte to its bits in reverse order:
    // 0x01 gives 0x80, 0x06 gives 0x60.
    static const std::array<std::uint8_t, 256> table = [] {
        std::array<std::uint8_t, 256> t{};
        for (int v = 0; v < 256; ++v) {
            int r = 0;
            for (int k = 0; k < 8; ++k)
                if (v & (1 << k))
                    r |= 0x80 >> k;
            t[std::size_t(v)] = std::uint8_t(r);
        }
        return t;
    }();
    return table[std::size_t(b & 0xFF)];
}

} // namespace

bool isXbmText(const InputFile& file) {
    std::uint8_t head[4096];
    const std::size_t n = std::size_t(std::min<std::uint64_t>(file.size(), sizeof head));
    file.readAt(0, head, n);
    std::size_t i = 0;
    while (i < n) {
        if (isSpace(head[i])) {
            ++i;
        } else if (i + 1 < n && head[i] == '/' && head[i + 1] == '*') {
            i += 2;
            while (i + 1 < n && !(head[i] == '*' && head[i + 1] == '/'))
                ++i;
            i += 2;
        } else if (i + 1 < n && head[i] == '/' && head[i + 1] == '/') {
            while (i < n && head[i] != '\n')
                ++i;
        } else {
            break;
        }
    }
    static const char define[] = "#define";
    return n >= i + 7 && std::equal(define, define + 7, head + i);
}

PictureFacts readXbmFacts(const InputFile& file) {
    XbmText text(file);
    const XbmHeader h = readHeader(file, text);
    return {QStringLiteral("XBM"), int(h.width), int(h.height), 1};
}

MatrixBitmap readXbm(const InputFile& file) {
    XbmText text(file);
    const XbmHeader h = readHeader(file, text);
    const int width = int(h.width);
    const int height = int(h.height);
    // Each row starts on a fresh value. A width of 10 takes 2 byte values or 1 16-bit value a row.
    const int valueBytes = h.valueBits / 8;
    const std::uint64_t valuesPerRow =
        (std::uint64_t(width) + std::uint64_t(h.valueBits) - 1) / std::uint64_t(h.valueBits);
    const std::uint64_t values = valuesPerRow * std::uint64_t(height);
    // The shortest text of n values is "0,0,...,0": 2 n - 1 characters.
    InputScanner& in = text.in();
    // values is at least 1 because both sides are, so 2 * values - 1 cannot wrap. For example, 10
    // x 3 in bytes needs 6 values and at least 11 bytes.
    if (in.remaining() < 2 * values - 1)
        file.refuse(QStringLiteral("The file is truncated: the %1 x %2 XBM picture needs %3 values, at least "
                                   "%4 bytes of text from offset %5, but the file holds only %6 bytes.")
                        .arg(width)
                        .arg(height)
                        .arg(values)
                        .arg(2 * values - 1)
                        .arg(in.position())
                        .arg(file.size()));

    MatrixBitmap matrix; // every row is set whole below
    matrix.resetForOverwrite(width, height);
    std::vector<std::uint8_t> row(std::size_t(valuesPerRow) * std::size_t(valueBytes));
    const std::uint64_t maximum = h.valueBits == 8 ? 0xFF : 0xFFFF;
    std::uint64_t index = 0;
    NumberText digits;
    for (int y = 0; y < height; ++y) {
        for (std::size_t i = 0; i < valuesPerRow; ++i, ++index) {
            // Any run of commas is skipped, so "1,,2" reads as two values.
            text.skipSpace(true);
            std::uint64_t value = 0;
            if (!text.number(value, digits)) {
                // The message says the data ends early only at the end of input, or at a "}" where
                // no number began. Any other non-number is reported with its text.
                if (in.peek() < 0 || (digits.size == 0 && in.peek() == '}'))
                    file.refuse(
                        QStringLiteral("Its XBM data ends after %1 of the %2 values the picture needs.")
                            .arg(index)
                            .arg(values));
                // When no digit was read, the single character standing there is shown instead.
                if (digits.size == 0)
                    digits.add(in.peek());
                file.refuse(QStringLiteral("Its XBM data holds \"%1\" where value %2 of %3 should be.")
                                .arg(digits.text())
                                .arg(index + 1)
                                .arg(values));
            }
            if (value > maximum)
                file.refuse(QStringLiteral("Its XBM value %1 of %2, %3, does not fit in %4 bits.")
                                .arg(index + 1)
                                .arg(values)
                                .arg(digits.text())
                                .arg(h.valueBits));
            // A 16-bit value is stored low byte first, each byte reversed: 0x0001 becomes 0x80,
            // 0x00, with the leftmost pixel set.
            row[i * std::size_t(valueBytes)] = reversed(value);
            if (valueBytes == 2)
                row[i * 2 + 1] = reversed(value >> 8);
        }
        matrix.setPackedRow(y, row.data());
    }
    // The array must be closed: a file that ends inside or after its last value, without the
    // "}", may have lost digits of that value.
    for (;;) {
        // Surplus values and other text after the last needed value are consumed until the "}";
        // only a missing "}" is refused.
        text.skipSpace(true);
        const int c = in.peek();
        if (c == '}')
            break;
        if (c < 0)
            file.refuse(QStringLiteral("The file is truncated: its XBM data ends after value %1 of %2 "
                                       "without the \"}\" that closes the array.")
                            .arg(index)
                            .arg(values));
        std::uint64_t value = 0;
        if (!text.number(value, digits))
            in.get(); // anything else after the picture's values is left as it is
    }
    return matrix;
}

} // namespace bitloom
