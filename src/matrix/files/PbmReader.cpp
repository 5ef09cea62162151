/*
 * Reads a PBM picture, plain (P1) or binary (P4), into a MatrixBitmap. readHeader takes the magic,
 * width and height from an InputScanner and refuses sizes outside the matrix's side limits.
 * readPbm then passes that same scanner to readPlain, or skips the separator after the height and
 * passes its position to readBinary. Both readers weigh the picture's size against the bytes the
 * file holds before allocating, and build each row as packed bits (leftmost pixel in the top bit)
 * before storing it with setPackedRow. readPbmFacts stops after the header.
 */
#include "PbmReader.h"

#include <QString>

#include <vector>

namespace bitloom {

namespace {

bool isSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Consumes up to and including the first line break, or up to the end of the file.
void skipComment(InputScanner& in) {
    for (int c = in.get(); c >= 0 && c != '\n' && c != '\r'; c = in.get()) {
    }
}

// Stops at the first character that is neither whitespace nor '#' and leaves it unread, so
// "12#c\n7" still yields 12 and then 7.
void skipSpaceAndComments(InputScanner& in) {
    for (int c = in.peek(); isSpace(c) || c == '#'; c = in.peek()) {
        in.get();
        if (c == '#')
            skipComment(in);
    }
}

// A header number as written, digits only; values past 32767 are kept only to be named.
struct Number {
    bool found = false;
    std::uint64_t value = 0;
    QString text;
};

// found stays false when the next character after space and comments is not a digit; nothing is
// consumed then.
Number readNumber(InputScanner& in) {
    skipSpaceAndComments(in);
    Number n;
    for (int c = in.peek(); c >= '0' && c <= '9'; c = in.peek()) {
        in.get();
        n.found = true;
        // The value saturates at 2^40, so a long digit string cannot overflow and still lies above
        // kMaxSide for the range check; "99999999999999999999" stays 2^40.
        n.value = std::min<std::uint64_t>(n.value * 10 + std::uint64_t(c - '0'), std::uint64_t(1) << 40);
        // Leading zeros are left out of the text, so "007" is named "7"; an all-zero number
        // becomes "0" below.
        if (!n.text.isEmpty() || c != '0')
            n.text += QLatin1Char(char(c));
    }
    if (n.found && n.text.isEmpty())
        n.text = QStringLiteral("0");
    return n;
}

QString bytes(std::uint64_t n) {
    return n == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(n);
}

void setInk(std::vector<std::uint8_t>& row, int x) {
    // Pixel x sets bit 7 - (x & 7) of byte x >> 3; x = 10 sets 0x20 in byte 1.
    row[std::size_t(x >> 3)] = static_cast<std::uint8_t>(row[std::size_t(x >> 3)] | (0x80 >> (x & 7)));
}

MatrixBitmap readBinary(const InputFile& file, int width, int height, std::uint64_t offset) {
    // Rows round up to whole bytes: width 10 needs 2 bytes, with 6 padding bits.
    const std::uint64_t rowBytes = (std::uint64_t(width) + 7) / 8;
    const std::uint64_t need = rowBytes * std::uint64_t(height);
    if (file.size() - offset < need)
        file.refuse(QStringLiteral("The file is truncated: the PBM pixel data needs %1 from offset %2, "
                                   "but the file holds only %3.")
                        .arg(bytes(need))
                        .arg(offset)
                        .arg(bytes(file.size())));
    MatrixBitmap matrix; // every row is set whole below
    matrix.resetForOverwrite(width, height);
    // The stream ends where the pixel data ends, so any bytes after it, such as a second picture,
    // are never read.
    InputStream stream(file, offset, offset + need);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = stream.take(std::size_t(rowBytes));
        if (row == nullptr) // cannot happen after the size check, unless the file shrank
            file.refuse(QStringLiteral("The file became shorter while it was being read."));
        matrix.setPackedRow(y, row);
    }
    return matrix;
}

MatrixBitmap readPlain(const InputFile& file, InputScanner& in, int width, int height) {
    // Every pixel is at least one character: a file too short for that is refused before the
    // matrix is allocated.
    const std::uint64_t pixels = std::uint64_t(width) * std::uint64_t(height);
    // The count is one byte per pixel, the smallest plain encoding ("0" or "1" with no
    // separators).
    if (in.remaining() < pixels)
        file.refuse(QStringLiteral("The file is truncated: the plain PBM data of %1 pixels needs at least %2 "
                                   "from offset %3, but the file holds only %4.")
                        .arg(pixels)
                        .arg(bytes(pixels))
                        .arg(in.position())
                        .arg(bytes(file.size())));
    MatrixBitmap matrix; // every row is set whole below
    matrix.resetForOverwrite(width, height);
    // setInk only ORs bits in, so the buffer is cleared at the start of every row.
    std::vector<std::uint8_t> row(std::size_t(matrix.stride()));
    for (int y = 0; y < height; ++y) {
        std::fill(row.begin(), row.end(), std::uint8_t(0));
        for (int x = 0; x < width; ++x) {
            skipSpaceAndComments(in);
            // A negative value is the end of input.
            const int c = in.get();
            if (c == '1')
                setInk(row, x);
            else if (c < 0)
                file.refuse(
                    QStringLiteral("Its plain PBM data ends in row %1 of %2.").arg(y + 1).arg(height));
            else if (c != '0')
                file.refuse(QStringLiteral("Its plain PBM data holds the byte 0x%1 where a pixel (0 or 1) "
                                           "should be, at offset %2.")
                                .arg(c, 2, 16, QLatin1Char('0'))
                                .arg(in.position() - 1));
        }
        matrix.setPackedRow(y, row.data());
    }
    return matrix;
}

} // namespace

// A separator must follow the digit, so "P10" or "P4x" is not taken as PBM.
bool isPbmSignature(const std::uint8_t* head, std::size_t n) noexcept {
    return n >= 3 && head[0] == 'P' && (head[1] == '1' || head[1] == '4') &&
           (isSpace(head[2]) || head[2] == '#');
}

namespace {

struct PbmHeader {
    bool plain = false;
    int width = 0;
    int height = 0;
};

PbmHeader readHeader(const InputFile& file, InputScanner& in) {
    // Only the second byte is looked at: '1' means plain, anything else binary.
    in.get();
    PbmHeader h;
    h.plain = in.get() == '1';
    const Number width = readNumber(in);
    // The height is read only after a width, and a missing width or height is refused here.
    const Number height = width.found ? readNumber(in) : Number();
    if (!height.found)
        file.refuse(QStringLiteral("Its PBM header gives no size Bitloom can use."));
    if (width.value < std::uint64_t(MatrixBitmap::kMinSide) ||
        width.value > std::uint64_t(MatrixBitmap::kMaxSide) ||
        height.value < std::uint64_t(MatrixBitmap::kMinSide) ||
        height.value > std::uint64_t(MatrixBitmap::kMaxSide))
        file.refuse(
            QStringLiteral("The picture is %1 x %2 pixels; the matrix takes 1 to 32767 pixels a side.")
                .arg(width.text, height.text));
    h.width = int(width.value);
    h.height = int(height.value);
    return h;
}

} // namespace

PictureFacts readPbmFacts(const InputFile& file) {
    InputScanner in(file, 0);
    const PbmHeader h = readHeader(file, in);
    return {QStringLiteral("PBM"), h.width, h.height, 1};
}

MatrixBitmap readPbm(const InputFile& file) {
    InputScanner in(file, 0);
    const PbmHeader h = readHeader(file, in);
    if (h.plain)
        return readPlain(file, in, h.width, h.height);
    // Binary data starts after the one whitespace character that ends the height, or after a
    // comment written in its place.
    const int end = in.get();
    if (end == '#')
        skipComment(in);
    else if (end >= 0 && !isSpace(end))
        file.refuse(
            QStringLiteral("Its PBM header has the byte 0x%1 after the height where whitespace should be.")
                .arg(end, 2, 16, QLatin1Char('0')));
    return readBinary(file, h.width, h.height, in.position());
}

} // namespace bitloom
