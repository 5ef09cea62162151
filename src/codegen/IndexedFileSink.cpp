#include "IndexedFileSink.h"

namespace bitloom {

void IndexedFileSink::clear() {
    file_.clear();
    lines_.clear();
    stale_ = false;
}

void IndexedFileSink::append(std::string_view text) {
    file_.append(text);
    if (!stale_)
        lines_.append(text);
}

void IndexedFileSink::setText(std::string_view text) {
    file_.setText(text);
    lines_.clear();
    lines_.append(text);
    stale_ = false;
}

void IndexedFileSink::setCharAt(std::size_t pos, char c) {
    const std::string before = file_.read(pos, 1);
    file_.setCharAt(pos, c);
    const auto endsLines = [](char x) { return x == '\n' || x == '\r'; };
    if (endsLines(c) || (!before.empty() && endsLines(before[0])))
        stale_ = true;
}

void IndexedFileSink::reindex() {
    constexpr std::size_t kChunk = 1 << 20;
    lines_.clear();
    for (std::size_t pos = 0, total = file_.size(); pos < total; pos += kChunk)
        lines_.append(file_.read(pos, kChunk));
    stale_ = false;
}

LineIndex IndexedFileSink::commit() {
    if (stale_)
        reindex();
    file_.commit();
    return std::move(lines_);
}

} // namespace bitloom
