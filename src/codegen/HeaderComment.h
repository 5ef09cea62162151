#pragma once
// Bitloom's header comment: the block of lines and the three constants that open every array
// text, written by Generate and read back by Open Array and bitloom-cli --decode. Its words are
// named here once, so that what is written is what is looked for.

#include "Layout.h"
#include "Modes.h"
#include "OutputName.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bitloom {

// The contact line's address: the project's own, not a person's.
inline const QString kContactEmail = QStringLiteral("bitloom@bitloom.dev");

namespace header {
// The "Code For" line of each text code mode, in CodeMode's order.
inline constexpr std::string_view kCodeFor[] = {"Code For C & C++", "Code For Pascal & Delphi",
                                                "Code For Basic"};
// "Size: Width: 32\t\t\tHeight: 16"
inline constexpr std::string_view kSizeWidth = "Size: Width: ";
inline constexpr std::string_view kHeight = "Height: ";
// A classic layout's line, or "Layout: " and the title of any other.
inline constexpr std::string_view kScanModeRows = "Scan Mode: Rows";
inline constexpr std::string_view kScanModeColumns = "Scan Mode: Columns";
inline constexpr std::string_view kLayout = "Layout: ";
// An animation's line after the layout: "Frames: 12\t\t\tFPS: 10"
inline constexpr std::string_view kFrames = "Frames: ";
inline constexpr std::string_view kFps = "FPS: ";
// The constants after the comment block end in these words: NAME_width, NAME_height (OutputName.h).
inline constexpr std::string_view kWidthSuffix = "_width";
inline constexpr std::string_view kHeightSuffix = "_height";
// An animation's constants: NAME_frame_count and the array NAME_frame_delays (frame_count and
// frame_delays for the default name).
inline constexpr std::string_view kFrameCount = "frame_count";
inline constexpr std::string_view kFrameDelays = "frame_delays";
// The length of the text the matrix was rendered from: NAME_text_length (text_length for the
// default name).
inline constexpr std::string_view kTextLength = "text_length";
} // namespace header

// What the header says of an animation's frames. One frame (or none told) adds nothing, so a
// single picture's text is what it has always been.
struct FrameHeader {
    int count = 1;
    int fps = 0;
    std::vector<int> delaysMs; // one a frame
    bool animated() const noexcept { return count > 1; }
};

// The date line: the locale's short date, then a blank and its long time unless the time is
// exactly midnight (milliseconds not looked at).
QString headerDate(const QDateTime& when, const QLocale& locale = QLocale::system());

// The header comment for code modes 0..2 (empty for binary), CR LF line ends, UTF-8. A classic
// layout shows as "Scan Mode: Rows" or "Scan Mode: Columns", any other as "Layout: " and its title.
// The constants after it are named after declarations.name; C's Header and Arduino flavours put
// the include guard's opening and their #include lines between the comment and the constants,
// which they declare static const uint16_t. An animation adds the line "Frames: F\t\t\tFPS: n" to
// the comment, and NAME_frame_count and the array NAME_frame_delays (in Basic a labelled Data line
// of words) to the constants; Arduino's delays are PROGMEM, as its frames are.
std::string StartComment(int width, int height, const Layout& layout, CodeMode codeMode,
                         const QString& caption, const QString& text, const QDateTime& when,
                         const QLocale& locale = QLocale::system(), const Declarations& declarations = {},
                         const FrameHeader& frames = {});
// The same with text_length given as a number: the text's length in UTF-16 code units, or the one
// an array read back states.
std::string StartComment(int width, int height, const Layout& layout, CodeMode codeMode,
                         const QString& caption, qsizetype textLength, const QDateTime& when,
                         const QLocale& locale = QLocale::system(), const Declarations& declarations = {},
                         const FrameHeader& frames = {});

// The lines after the array's closing bracket: the include guard's #endif for C's Header and
// Arduino flavours, nothing otherwise.
std::string EndText(CodeMode codeMode, const Declarations& declarations);

// What a header comment and the constants after it say of the array that follows them.
struct HeaderInfo {
    bool seen = false; // the "Code For ..." line of our header comment
    std::optional<int> sizeWidth, sizeHeight;
    std::optional<int> frames, fps; // an animation's "Frames:" line
    // The NAME_width, NAME_height, NAME_text_length and NAME_frame_count constants and the
    // NAME_frame_delays array (with the line it starts on), by NAME in lower case.
    struct SizeConstants {
        std::optional<int> width, height;
        std::optional<int> textLength;
        std::optional<int> frameCount;
        std::optional<std::vector<int>> frameDelays;
        int frameDelaysLine = 0;
    };
    std::map<std::string, SizeConstants> constants;
    std::optional<Layout> layout;
};

// The NAME of NAME_word (word: header::kFrameCount, kFrameDelays or kTextLength), in lower case; the default
// output name for the bare word, as the default name writes it; nothing for other names.
std::optional<std::string> constantStem(std::string_view name, std::string_view word);

// The size the constants give the array of this name: those of its own name (NAME for NAME_code,
// the whole name otherwise), else image_width and image_height as every earlier output wrote
// them whatever the array's name.
HeaderInfo::SizeConstants sizeConstantsFor(const HeaderInfo& header, std::string_view arrayName);

// Reads one comment's text into header: a "Code For" line starts a new header, the size and
// layout lines after it fill it in. Other comments leave it as it is.
void readHeaderComment(std::string_view comment, HeaderInfo& header);

// A decimal number of at most int's range, or nothing.
std::optional<int> smallInt(std::string_view digits);

// The language a header comment names on a line of its own near the start of the text.
std::optional<CodeMode> headerLanguage(std::string_view text);

} // namespace bitloom
