#pragma once
// An output's name: what the array text calls its array and its constants, so that several
// pictures live in one program side by side. The name "image" gives the identifiers every earlier
// output had (image_code, image_width, image_height, text_length); any other name NAME gives
// NAME_code, NAME_width, NAME_height and NAME_text_length, in C, Pascal and Basic alike.
//
// A name is checked once for all three languages, so that changing the language never turns a
// good name bad: ASCII letters, digits and underscores, not starting with a digit, at most
// kMaxOutputNameLength characters, no reserved word of C/C++, Pascal or Basic (the last two
// compared without case, as those languages do), and without the Basic count's word "basiccount".

#include "Modes.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace bitloom {

// The name of every output unless the user gives another.
inline const std::string kDefaultOutputName = "image";

// The longest name: its longest identifier, NAME_text_length, then stays within 63 characters,
// the fewest that C99 compilers and Turbo Pascal tell apart.
constexpr std::size_t kMaxOutputNameLength = 63 - std::string_view("_text_length").size();

// The identifiers an output's text declares.
struct OutputNames {
    std::string array;      // NAME_code
    std::string width;      // NAME_width
    std::string height;     // NAME_height
    std::string textLength; // NAME_text_length; text_length for the default name
    // An animation's: NAME_frame_count and NAME_frame_delays; frame_count and frame_delays for
    // the default name.
    std::string frameCount;
    std::string frameDelays;
    std::string guard; // the C header's include guard: BITLOOM_NAME_H, the name in capitals
};

// The identifiers of a name (checked or not).
OutputNames outputNames(const std::string& name);

// Why the name (UTF-8) is no output name, as a message that quotes it; empty when it is one.
std::string outputNameProblem(std::string_view name);

// Throws Error ("Name: " and the problem) unless the name is an output name.
void checkOutputName(std::string_view name);

// The output name a picture's file name gives, by this rule: the file name without its folder and
// its last extension ("icons/2-arrow.bmp" -> "2-arrow"); every character that is no ASCII letter,
// digit or underscore becomes an underscore (each byte of a character beyond ASCII one, as the
// name is read in UTF-8); a leading digit gets an underscore in front ("_2_arrow"); nothing left
// gives "image"; a longer result is cut to kMaxOutputNameLength; a reserved word gets an underscore
// appended ("int.bmp" -> "int_"); "basiccount", the word the Basic text holds until its element
// count is known, loses its second c. The result always passes checkOutputName.
std::string outputNameFromFileName(std::string_view fileName);

// What an array text declares: the output's name and, for C, the flavour.
struct Declarations {
    std::string name = kDefaultOutputName;
    CStyle cStyle = CStyle::Plain;
};

// The C flavours' names as bitloom-cli takes them ("plain", "header", "arduino") and as the window
// shows them ("Plain", "Header", "Arduino (AVR PROGMEM)"), in CStyle's order.
inline constexpr std::string_view kCStyleNames[] = {"plain", "header", "arduino"};
inline constexpr std::string_view kCStyleTitles[] = {"Plain", "Header", "Arduino (AVR PROGMEM)"};

} // namespace bitloom
