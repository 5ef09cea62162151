/*
 * Implements CodePaging's arithmetic as functions without state; each treats zero or negative
 * sizes as a defined case instead of dividing by them or going below zero.
 */
#include "CodePaging.h"

#include <algorithm>

namespace bitloom {

int CodePaging::rowsShown(int height, int lineHeight) noexcept {
    if (height <= 0 || lineHeight <= 0)
        return 0;
    // Rounds up, counting a partly visible row: height 40 with lineHeight 16 gives 3.
    return (height + lineHeight - 1) / lineHeight;
}

int CodePaging::fullRows(int height, int lineHeight) noexcept {
    if (lineHeight <= 0)
        return 1;
    // Rounds down but never below 1: height 40 with lineHeight 16 gives 2.
    return std::max(1, height / lineHeight);
}

std::int64_t CodePaging::maxFirstLine(std::int64_t lineCount, int fullRows) noexcept {
    return std::max<std::int64_t>(0, lineCount - std::max(1, fullRows));
}

std::int64_t CodePaging::endLine(std::int64_t first, int rowsShown, std::int64_t lineCount) noexcept {
    return std::clamp<std::int64_t>(first + std::max(0, rowsShown), 0, std::max<std::int64_t>(0, lineCount));
}

std::uint64_t CodePaging::bytesToRead(std::uint64_t lineLength, std::int64_t columnEnd) noexcept {
    if (columnEnd <= 0)
        return 0;
    return std::min(lineLength, std::uint64_t(columnEnd));
}

std::vector<std::int64_t> CodePaging::byteColumns(std::string_view line) {
    std::vector<std::int64_t> columns;
    columns.reserve(line.size() + 1);
    std::int64_t column = 0;
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        // A continuation byte at the line's start has no lead byte before it and takes a column of
        // its own.
        if ((byte & 0xC0) == 0x80 && !columns.empty()) {
            columns.push_back(columns.back()); // within a character
            continue;
        }
        columns.push_back(column);
        // A tab jumps to the next even column: from 3 to 4, from 4 to 6.
        column = byte == '\t' ? (column / kTabWidth + 1) * kTabWidth : column + 1;
    }
    columns.push_back(column);
    return columns;
}

std::int64_t CodePaging::colouringStart(std::int64_t first) noexcept {
    return first < kContextLines ? 0 : first;
}

} // namespace bitloom
