#include "TextSink.h"

#include <algorithm>

namespace bitloom {

std::optional<std::size_t> TextSink::lastIndexOf(char c) const {
    constexpr std::size_t kChunk = 64 * 1024;
    std::size_t end = size();
    while (end > 0) {
        const std::size_t start = end > kChunk ? end - kChunk : 0;
        const std::string chunk = read(start, end - start);
        const std::size_t at = chunk.rfind(c);
        if (at != std::string::npos)
            return start + at;
        end = start;
    }
    return std::nullopt;
}

std::string StringSink::read(std::size_t pos, std::size_t n) const {
    if (pos >= text_.size())
        return {};
    return text_.substr(pos, std::min(n, text_.size() - pos));
}

} // namespace bitloom
