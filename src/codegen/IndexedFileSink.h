#pragma once
// The text buffer of a Generate that runs off the user-interface thread: the text goes into a
// file (through FileSink, so the file at the target changes only on commit) and its lines are
// indexed as they are written, for a view that reads the file a page at a time.

#include "FileSink.h"
#include "TextSink.h"
#include "base/LineIndex.h"

#include <string>

namespace bitloom {

class IndexedFileSink final : public TextSink {
public:
    explicit IndexedFileSink(std::string path)
        : file_(std::move(path)) {}

    void clear() override;
    void append(std::string_view text) override;
    std::size_t size() const override { return file_.size(); }
    std::string read(std::size_t pos, std::size_t n) const override { return file_.read(pos, n); }
    void setText(std::string_view text) override;
    void setCharAt(std::size_t pos, char c) override;

    // Puts the file in place (FileSink::commit) and hands over the index of its lines.
    LineIndex commit();
    const std::string& path() const noexcept { return file_.path(); }

private:
    void reindex();

    FileSink file_;
    LineIndex lines_;
    bool stale_ = false; // a line end was changed in place: the index is redone at commit
};

} // namespace bitloom
