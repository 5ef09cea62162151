#pragma once
// Where each line of a generated text starts and ends, built while the text is written, so that
// a view can read any line from the file without reading what comes before it.
//
// Lines are what the code views show: a line ends at "\n" (a "\r" before it belongs to the line
// end), and the final line end closes the last line without opening an empty one after it. So
// "" holds no line, "\r\n" one empty line, "a\r\nb" and "a\r\nb\r\n" two lines.

#include <cstdint>
#include <string_view>
#include <vector>

namespace bitloom {

class LineIndex {
public:
    // Forgets every line: the text is empty again.
    void clear();
    // Takes in bytes appended at the end of the text.
    void append(std::string_view bytes);

    std::int64_t lineCount() const noexcept;
    // Offset of the line's first byte in the text.
    std::uint64_t lineStart(std::int64_t line) const;
    // Bytes of the line without its line end.
    std::uint64_t lineLength(std::int64_t line) const;
    // The text's size in bytes.
    std::uint64_t textSize() const noexcept { return size_; }
    // Bytes of the longest line, without its line end.
    std::uint64_t longestLine() const noexcept;

private:
    struct Line {
        std::uint64_t start;
        std::uint64_t end; // one past the last byte before the line end
    };
    std::vector<Line> closed_;    // every line whose "\n" came
    std::uint64_t openStart_ = 0; // where the line after the last "\n" starts
    std::uint64_t size_ = 0;
    std::uint64_t longestClosed_ = 0;
    bool lastWasCr_ = false; // the text's last byte is "\r"
};

} // namespace bitloom
