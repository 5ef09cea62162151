#pragma once
// The generator set up from one value. Each settings value holds every property that one kind of
// output reads; its fill function sets a TCODE from it in one go. The defaults are what the
// Generate command sets (white background, the array name "image_code", no Invert) together with
// the window's start state for the controls (C, rows, comments and hexadecimal on).

#include "Layout.h"
#include "Modes.h"
#include "matrix/Color.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bitloom {

class ByteSink;
class MatrixBitmap;
class ProgressPane;
class TCODE;
class TextSink;

// The name of the generated array.
inline const std::string kCodeName = "image_code";

// Array text (code modes C, Pascal, Basic).
struct ArrayTextSettings {
    CodeMode codeMode = CodeMode::C;
    Layout layout;       // a scan mode other than Rows or Columns scans nothing
    bool comment = true; // the "Comment" check box
    bool hex = true;     // the "Hex" check box
    bool commentSpace = false;
    bool invert = false;
    Color backColor = kWhite;
    std::string codeName = kCodeName;
    CStyle cStyle = CStyle::Plain; // C only
    // An animation's frames (2 or more make a two-dimensional array) and the delays its frames'
    // comments name, as decimal texts (may be null).
    int frameCount = 1;
    const std::vector<std::string>* delays = nullptr;
};

// The code file (code mode Binary). Generate sets only the scan mode and the two header items of
// the "Binary Format:" group; the rest serves other writers of the format.
struct CodeFileSettings {
    Layout layout;
    bool recScanMode = false; // "Binary Format:" item "Scan Mode": the layout's code byte
    bool recSize = false;     // "Binary Format:" item "Size"
    bool recColorMode = false;
    bool recFrameCount = false;
    bool recFPS = false;
    std::uint16_t frameCount = 0;
    std::uint8_t fps = 0;
    BinMode binMode = BinMode::NoDelays;
    const std::vector<std::string>* delays = nullptr; // DelayListBox
    bool invert = false;
    Color backColor = kWhite;
};

// Sets every property text output reads: the picture, the buffer, the progress pane (may be null)
// and the settings.
void setUpArrayText(TCODE& code, const MatrixBitmap& picture, TextSink& memo, ProgressPane* progress,
                    const ArrayTextSettings& settings);

// Sets every property binary output reads; SizeX and SizeY take the picture's width and height,
// and the bytes go to file.
void setUpCodeFile(TCODE& code, const MatrixBitmap& picture, TextSink& memo, ProgressPane* progress,
                   const CodeFileSettings& settings, ByteSink& file);

} // namespace bitloom
