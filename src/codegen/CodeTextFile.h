#pragma once
// A code tab's text as Generate left it in its text file, held open: a later Generate that
// replaces the file puts a new file in its place and leaves this one as it was, so Copy All and
// Export always deliver what the view shows. The view shows the text's lines: a final line end
// closes the last line and opens no empty one after it. Copy All and Export give the text's bytes
// as Generate wrote them, which are bitloom-cli's for the same settings, line ends and all.

#include "base/PosixFile.h"

#include <QString>

#include <cstdint>
#include <string>

namespace bitloom {

class CodeTextFile {
public:
    // Above this many bytes Copy All asks before it puts the text on the clipboard.
    static constexpr std::uint64_t kCopyAllAskAbove = 64ull * 1024 * 1024;

    CodeTextFile() = default;
    // The text file at path, opened now. Throws IoError when it can't be.
    explicit CodeTextFile(const std::string& path);

    // No Generate's text: nothing to copy or export.
    bool empty() const noexcept { return size_ == 0; }
    std::uint64_t size() const noexcept { return size_; }

    // What Export writes: the text as it is.
    void writeExport(PosixFile& out) const;
    std::uint64_t exportSize() const noexcept { return size_; }
    // What Copy All puts on the clipboard: the same text.
    QString copyAllText() const;
    std::uint64_t copyAllSize() const noexcept { return size_; }

    // Up to n bytes of the text from pos.
    std::string read(std::uint64_t pos, std::uint64_t n) const;

    // The question Copy All asks about a text of that many bytes.
    static QString copyAllQuestion(std::uint64_t bytes);

private:
    PosixFile file_;
    std::uint64_t size_ = 0;
};

} // namespace bitloom
