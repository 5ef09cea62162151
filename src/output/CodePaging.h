#pragma once
// The paging code view's maths as plain functions: which lines a view of a given height shows,
// how many bytes of a line it must read for the columns it shows, where each byte of a line
// stands once tabs are expanded, and from which line the colouring has to start.

#include <cstdint>
#include <string_view>
#include <vector>

namespace bitloom {

struct CodePaging {
    // One tab stop every two character cells, as in the small code view.
    static constexpr int kTabWidth = 2;
    // Text that can open a comment running over several lines (the header comment) stands only in
    // the first lines of generated text: a page within them is coloured from the first line.
    static constexpr std::int64_t kContextLines = 64;
    // Of each line above the page, the colouring reads this many bytes at least.
    static constexpr std::int64_t kContextBytes = 4096;

    // Rows a viewport of `height` pixels shows, a partly visible last row counted (0 for none).
    static int rowsShown(int height, int lineHeight) noexcept;
    // Rows that fit whole, at least 1: one page for Page Up and Page Down.
    static int fullRows(int height, int lineHeight) noexcept;
    // The highest first line: the last line at the bottom of a full page (0 when all fit).
    static std::int64_t maxFirstLine(std::int64_t lineCount, int fullRows) noexcept;
    // One past the last line painted from `first`.
    static std::int64_t endLine(std::int64_t first, int rowsShown, std::int64_t lineCount) noexcept;
    // Bytes of a line to read to show its columns up to columnEnd (exclusive): every byte takes
    // one column at least, so no byte past columnEnd can show.
    static std::uint64_t bytesToRead(std::uint64_t lineLength, std::int64_t columnEnd) noexcept;
    // The column each byte of a line starts at, and one more entry for the line's width: a tab
    // reaches the next stop, a UTF-8 continuation byte shares its lead byte's column.
    static std::vector<std::int64_t> byteColumns(std::string_view line);
    // The first line the colouring of a page starting at `first` reads.
    static std::int64_t colouringStart(std::int64_t first) noexcept;
};

} // namespace bitloom
