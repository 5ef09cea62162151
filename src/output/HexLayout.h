#pragma once
// The hex view's layout as plain value classes: which byte sits on which line and in which
// character cell, the text of one line, and the mapping of lines onto an int scroll bar.
//
// One line, in character cells (16 bytes a line; byte i of the line at hexColumn(i) and
// textColumn(i)):
//
//   0x00000010  00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  ................
//
// The address is "0x" and 8 upper-case hex digits, more when the data reaches past 4 GiB, so
// that no address is ever cut short. The text column shows printable ASCII (0x20 .. 0x7E) as it
// is and any other byte as '.'. The last line may be partial: its missing bytes are blanks in
// the hex part and absent from the text column.

#include <QString>
#include <QtGlobal>

namespace bitloom {

class HexLayout {
public:
    static constexpr int kBytesPerLine = 16;
    static constexpr int kMinAddressDigits = 8;

    explicit HexLayout(qint64 size = 0);

    qint64 size() const noexcept { return size_; }
    qint64 lineCount() const noexcept { return (size_ + kBytesPerLine - 1) / kBytesPerLine; }
    int addressDigits() const noexcept { return addressDigits_; }

    static qint64 lineOf(qint64 offset) noexcept { return offset / kBytesPerLine; }
    static int byteInLineOf(qint64 offset) noexcept { return static_cast<int>(offset % kBytesPerLine); }
    static qint64 lineStart(qint64 line) noexcept { return line * kBytesPerLine; }
    // Bytes shown on `line`: 16, fewer on a partial last line, 0 past the end.
    int bytesInLine(qint64 line) const noexcept;

    // First character cell of byte i's two digits and of its text character.
    int hexColumn(int byteInLine) const noexcept { return addressDigits_ + 4 + 3 * byteInLine; }
    int textColumn(int byteInLine) const noexcept { return hexColumn(kBytesPerLine) + 1 + byteInLine; }
    // Character cells in a full line.
    int lineLength() const noexcept { return textColumn(kBytesPerLine); }

    // The text of `line` from its bytes (`count` of them, at most bytesInLine(line)).
    QString lineText(qint64 line, const char* bytes, int count) const;
    static QChar textChar(unsigned char byte) noexcept;

    enum class Area { None, Hex, Text };
    struct Hit {
        qint64 offset = -1;
        Area area = Area::None;
        bool operator==(const Hit& o) const noexcept { return offset == o.offset && area == o.area; }
    };
    // The byte under character cell `column` of `line`: a digit of its hex group or its text
    // character. Blanks, the address and anything past the data hit nothing.
    Hit hitTest(qint64 line, int column) const noexcept;

private:
    qint64 size_;
    int addressDigits_;
};

// A scroll bar counts in int, while a file of more than 32 GiB has more lines than that:
// beyond INT_MAX the bar runs over a fixed number of steps and each step stands for several lines.
class ScrollScale {
public:
    static constexpr int kScaledSteps = 1 << 30;

    explicit ScrollScale(qint64 maxTop = 0) noexcept;

    qint64 maxTop() const noexcept { return maxTop_; }
    bool scaled() const noexcept { return maxTop_ > kIntMax; }
    int maximum() const noexcept;
    int toBar(qint64 topLine) const noexcept;
    qint64 fromBar(int value) const noexcept;

private:
    static constexpr qint64 kIntMax = 0x7fffffff;
    qint64 maxTop_;
};

} // namespace bitloom
