#pragma once
// TCODE, the code generator: scans a picture by rows, columns or pages (Layout.h), packs eight
// positions into a byte and writes the bytes as the array text of C/C++, Pascal or Basic source, or raw into
// the code file.
//
// One generator serves one run: set the properties, then either
//   Clear, Start, Process, Stop            (text, CodeMode C, Pascal, Basic), or
//   StartFile, Process (once per frame), StopFile   (binary, CodeMode Binary).
// Text output of an animation sets FrameCount to its frames (2 or more) and calls Process once a
// frame, with Bitmap set to each frame in turn: the array then has two dimensions, frames and
// their bytes, and each frame opens with a comment naming it and its delay (DelayListBox, when
// set). With FrameCount 0 or 1 the text is the one-dimensional array of a single picture.
// GeneratorSettings.h sets one up from a single value, as the Generate command does.
// Errors are exceptions (IoError, ConvertError, ListIndexError from matrix/Errors.h).

#include "ByteSink.h"
#include "Layout.h"
#include "Modes.h"
#include "TextSink.h"
#include "matrix/Color.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bitloom {

class MatrixBitmap;

class TCODE {
public:
    TCODE() = default;
    // A run still open (StartFile without StopFile) is abandoned.
    ~TCODE();
    TCODE(const TCODE&) = delete;
    TCODE& operator=(const TCODE&) = delete;

    // Properties: read and written directly, no side effects. The three modes are named as
    // their types are, so inside the class the types take the namespace.
    const MatrixBitmap* Bitmap = nullptr;
    TextSink* Memo = nullptr;
    ProgressPane* ProgressBar = nullptr;
    bool Comment = false;
    bool CommentSpace = false;
    bool hex = false;
    bitloom::ScanMode ScanMode = bitloom::ScanMode::Rows;
    // With ScanMode, the layout (Layout.h): the bit order and whether bytes hold vertical pages.
    bitloom::BitOrder BitOrder = bitloom::BitOrder::MsbFirst;
    bool Pages = false;
    bool UnlitEdge = false; // positions past the edge 0 in rows MSB first (Layout::unlitEdge)
    bool Invert = false;
    bitloom::CodeMode CodeMode = bitloom::CodeMode::C;
    // How C text declares the array (Modes.h); the other languages don't look at it.
    bitloom::CStyle CStyle = bitloom::CStyle::Plain;
    Color BackColor = 0;
    std::string CodeName;
    const std::vector<std::string>* DelayListBox = nullptr;
    bitloom::BinMode BinMode = bitloom::BinMode::NoDelays;
    std::uint16_t SizeX = 0;
    std::uint16_t SizeY = 0;
    std::uint16_t FrameCount = 0;
    std::uint8_t FPS = 0;
    bool RecScanMode = false;
    bool RecColorMode = false;
    bool RecSize = false;
    bool RecFrameCount = false;
    bool RecFPS = false;
    // Where StartFile, Process and StopFile write the bytes: the window's code file in the work
    // folder (CodeFile), or any other sink, such as bitloom-cli's destination.
    ByteSink* File = nullptr;

    void Clear();
    void Start();
    void Process();
    void Stop();
    void StartFile();
    void StopFile();

    // Data bytes written since Start, or frames written since StartFile.
    std::int64_t count() const noexcept { return fcount; }

private:
    void TextLines();
    void BinaryFrame();
    void writeDelayTable();
    void writeDelay(std::int64_t index);
    long long predictedCount() const;
    bool textFrames() const noexcept { return FrameCount > 1; }
    std::string filledPlaceholder(long long count) const;
    std::string frameOpening() const;
    Layout layout() const noexcept;
    TextSink& memo() const;
    const MatrixBitmap& bitmap() const;
    ByteSink& file() const;

    std::int64_t fcount = 0;
    std::int64_t fframe = 0;   // text output: frames written since Start
    ByteSink* ffile = nullptr; // File while a run is open, from StartFile to StopFile

    // Start fills the element count in ahead (it is known before the scan) so that Stop need
    // not rewrite the whole text; what Start saw is kept to redo it exactly when the run did
    // not go as predicted.
    bool fstarted = false;
    long long fpredicted = 0;
    std::string frawHead;    // buffer text up to the end of the opening, placeholders unfilled
    std::string ffilledHead; // the same text as Start left it in the buffer
    std::size_t fownEnd = 0; // buffer size after the generator's last own write
};

// Replaces every occurrence of pattern (ASCII letters compared without case) in text.
std::string replaceAllIgnoringCase(const std::string& text, const std::string& pattern,
                                   const std::string& with);

} // namespace bitloom
