#include "LineIndex.h"

#include "Errors.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace bitloom {

void LineIndex::clear() {
    closed_.clear();
    openStart_ = 0;
    size_ = 0;
    longestClosed_ = 0;
    lastWasCr_ = false;
}

void LineIndex::append(std::string_view bytes) {
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    const char* p = begin;
    while (p < end) {
        const auto* nl = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
        if (!nl)
            break;
        const std::uint64_t at = size_ + std::uint64_t(nl - begin);
        // A "\r" just before the "\n" may have come with the previous piece.
        const bool cr = nl > begin ? nl[-1] == '\r' : lastWasCr_;
        const std::uint64_t lineEnd = std::max(openStart_, at - (cr ? 1 : 0));
        closed_.push_back({openStart_, lineEnd});
        longestClosed_ = std::max(longestClosed_, lineEnd - openStart_);
        openStart_ = at + 1;
        p = nl + 1;
    }
    if (!bytes.empty())
        lastWasCr_ = bytes.back() == '\r';
    size_ += bytes.size();
}

std::int64_t LineIndex::lineCount() const noexcept {
    // Bytes after the last "\n" make one more line.
    return std::int64_t(closed_.size()) + (size_ > openStart_ ? 1 : 0);
}

std::uint64_t LineIndex::lineStart(std::int64_t line) const {
    if (line < 0 || line >= lineCount())
        throw ListIndexError(line);
    return std::size_t(line) < closed_.size() ? closed_[std::size_t(line)].start : openStart_;
}

std::uint64_t LineIndex::lineLength(std::int64_t line) const {
    if (line < 0 || line >= lineCount())
        throw ListIndexError(line);
    if (std::size_t(line) < closed_.size()) {
        const Line& l = closed_[std::size_t(line)];
        return l.end - l.start;
    }
    return size_ - openStart_;
}

std::uint64_t LineIndex::longestLine() const noexcept {
    return std::max(longestClosed_, size_ - openStart_);
}

} // namespace bitloom
