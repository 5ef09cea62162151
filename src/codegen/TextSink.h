#pragma once
// The text buffer the generator and the header comment write into. The window keeps it in
// memory; the command-line tool streams it into the output file.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace bitloom {

class TextSink {
public:
    virtual ~TextSink() = default;

    virtual void clear() = 0;
    virtual void append(std::string_view text) = 0;
    virtual std::size_t size() const = 0;
    // Up to n bytes from pos.
    virtual std::string read(std::size_t pos, std::size_t n) const = 0;
    virtual void setText(std::string_view text) = 0;
    virtual void setCharAt(std::size_t pos, char c) = 0;
    // A hint that about n more bytes will follow.
    virtual void reserve(std::size_t /*n*/) {}

    std::string text() const { return read(0, size()); }
    // Position of the last occurrence of c, read backwards from the end in chunks.
    std::optional<std::size_t> lastIndexOf(char c) const;
};

// The text buffer held as one string.
class StringSink final : public TextSink {
public:
    void clear() override { text_.clear(); }
    void append(std::string_view text) override { text_.append(text); }
    std::size_t size() const override { return text_.size(); }
    std::string read(std::size_t pos, std::size_t n) const override;
    void setText(std::string_view text) override { text_.assign(text); }
    void setCharAt(std::size_t pos, char c) override { text_.at(pos) = c; }
    void reserve(std::size_t n) override { text_.reserve(text_.size() + n); }

    const std::string& str() const noexcept { return text_; }

private:
    std::string text_;
};

// The progress pane a scan advances line by line.
class ProgressPane {
public:
    virtual ~ProgressPane() = default;
    virtual void setTotalParts(long long total) = 0;
    virtual void setPartsComplete(long long done) = 0;
};

} // namespace bitloom
