#include "OutputName.h"

#include "base/Ascii.h"
#include "base/Errors.h"

#include <algorithm>
#include <cstdio>

namespace bitloom {

namespace {

// Reserved words, C/C++ compared as written, Pascal and Basic without case.
constexpr std::string_view kCWords[] = {"alignas",
                                        "alignof",
                                        "and",
                                        "and_eq",
                                        "asm",
                                        "auto",
                                        "bitand",
                                        "bitor",
                                        "bool",
                                        "break",
                                        "case",
                                        "catch",
                                        "char",
                                        "char8_t",
                                        "char16_t",
                                        "char32_t",
                                        "class",
                                        "compl",
                                        "concept",
                                        "const",
                                        "consteval",
                                        "constexpr",
                                        "constinit",
                                        "const_cast",
                                        "continue",
                                        "co_await",
                                        "co_return",
                                        "co_yield",
                                        "decltype",
                                        "default",
                                        "delete",
                                        "do",
                                        "double",
                                        "dynamic_cast",
                                        "else",
                                        "enum",
                                        "explicit",
                                        "export",
                                        "extern",
                                        "false",
                                        "float",
                                        "for",
                                        "friend",
                                        "goto",
                                        "if",
                                        "inline",
                                        "int",
                                        "long",
                                        "mutable",
                                        "namespace",
                                        "new",
                                        "noexcept",
                                        "not",
                                        "not_eq",
                                        "nullptr",
                                        "operator",
                                        "or",
                                        "or_eq",
                                        "private",
                                        "protected",
                                        "public",
                                        "register",
                                        "reinterpret_cast",
                                        "requires",
                                        "restrict",
                                        "return",
                                        "short",
                                        "signed",
                                        "sizeof",
                                        "static",
                                        "static_assert",
                                        "static_cast",
                                        "struct",
                                        "switch",
                                        "template",
                                        "this",
                                        "thread_local",
                                        "throw",
                                        "true",
                                        "try",
                                        "typedef",
                                        "typeid",
                                        "typename",
                                        "typeof",
                                        "typeof_unqual",
                                        "union",
                                        "unsigned",
                                        "using",
                                        "virtual",
                                        "void",
                                        "volatile",
                                        "wchar_t",
                                        "while",
                                        "xor",
                                        "xor_eq",
                                        "_Alignas",
                                        "_Alignof",
                                        "_Atomic",
                                        "_BitInt",
                                        "_Bool",
                                        "_Complex",
                                        "_Decimal128",
                                        "_Decimal32",
                                        "_Decimal64",
                                        "_Generic",
                                        "_Imaginary",
                                        "_Noreturn",
                                        "_Static_assert",
                                        "_Thread_local"};

// Turbo Pascal's, Delphi's and Free Pascal's.
constexpr std::string_view kPascalWords[] = {"absolute",
                                             "and",
                                             "array",
                                             "as",
                                             "asm",
                                             "begin",
                                             "case",
                                             "class",
                                             "const",
                                             "constructor",
                                             "destructor",
                                             "dispinterface",
                                             "div",
                                             "do",
                                             "downto",
                                             "else",
                                             "end",
                                             "except",
                                             "exports",
                                             "file",
                                             "finalization",
                                             "finally",
                                             "for",
                                             "function",
                                             "goto",
                                             "if",
                                             "implementation",
                                             "in",
                                             "inherited",
                                             "initialization",
                                             "inline",
                                             "interface",
                                             "is",
                                             "label",
                                             "library",
                                             "mod",
                                             "nil",
                                             "not",
                                             "object",
                                             "of",
                                             "on",
                                             "operator",
                                             "or",
                                             "out",
                                             "packed",
                                             "procedure",
                                             "program",
                                             "property",
                                             "raise",
                                             "record",
                                             "reintroduce",
                                             "repeat",
                                             "resourcestring",
                                             "self",
                                             "set",
                                             "shl",
                                             "shr",
                                             "string",
                                             "then",
                                             "threadvar",
                                             "to",
                                             "try",
                                             "type",
                                             "unit",
                                             "until",
                                             "uses",
                                             "var",
                                             "while",
                                             "with",
                                             "xor"};

// The statements and types of the Basics that read Data lines (BASCOM and its kin).
constexpr std::string_view kBasicWords[] = {
    "and",    "as",    "bit",     "byte",   "call",   "case",   "const", "data", "declare",  "dim",   "do",
    "double", "dword", "else",    "elseif", "end",    "exit",   "false", "for",  "function", "gosub", "goto",
    "if",     "input", "integer", "let",    "long",   "loop",   "mod",   "next", "not",      "or",    "print",
    "read",   "rem",   "restore", "return", "select", "single", "step",  "stop", "string",   "sub",   "then",
    "to",     "true",  "until",   "wend",   "while",  "word",   "xor"};

// The word the Basic text's opening holds until the element count replaces it, wherever it
// stands in the text: a name holding it would lose it to the count.
constexpr std::string_view kBasicCountPlaceholder = "basiccount";

bool isNameChar(char c) {
    return isAsciiLetter(c) || isAsciiDigit(c) || c == '_';
}

// The language whose reserved word the name is, or null.
const char* reservedIn(std::string_view name) {
    if (std::find(std::begin(kCWords), std::end(kCWords), name) != std::end(kCWords))
        return "C/C++";
    const auto caseless = [&](std::string_view word) { return equalIgnoringCase(word, name); };
    if (std::any_of(std::begin(kPascalWords), std::end(kPascalWords), caseless))
        return "Pascal";
    if (std::any_of(std::begin(kBasicWords), std::end(kBasicWords), caseless))
        return "Basic";
    return nullptr;
}

// Text as a message quotes it: in single quotes, control characters, quotes and backslashes
// escaped, so that nothing in it acts on a terminal.
std::string quotedText(std::string_view text) {
    std::string out = "'";
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '\'' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out + "'";
}

// The character (one UTF-8 sequence, or one byte of a broken one) at `at`.
std::string_view characterAt(std::string_view text, std::size_t at) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    length = std::min(length, text.size() - at);
    for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80)
            return text.substr(at, 1);
    return text.substr(at, length);
}

} // namespace

OutputNames outputNames(const std::string& name) {
    OutputNames names;
    names.array = name + "_code";
    names.width = name + "_width";
    names.height = name + "_height";
    const std::string prefix = name == kDefaultOutputName ? std::string() : name + "_";
    names.textLength = prefix + "text_length";
    names.frameCount = prefix + "frame_count";
    names.frameDelays = prefix + "frame_delays";
    names.guard = "BITLOOM_";
    for (const char c : name)
        names.guard += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    names.guard += "_H";
    return names;
}

std::string outputNameProblem(std::string_view name) {
    if (name.empty())
        return "the name is empty";
    const std::string shown = quotedText(name);
    const auto bad = std::find_if_not(name.begin(), name.end(), isNameChar);
    if (bad != name.end())
        return shown + " holds " + quotedText(characterAt(name, std::size_t(bad - name.begin()))) +
               "; a name holds only the letters A-Z and a-z, digits and underscores";
    if (isAsciiDigit(name[0]))
        return shown + " starts with a digit; a name starts with a letter or an underscore";
    if (name.size() > kMaxOutputNameLength)
        return shown + " is " + std::to_string(name.size()) + " characters long; a name has at most " +
               std::to_string(kMaxOutputNameLength);
    if (const char* language = reservedIn(name))
        return shown + " is a reserved word of " + language;
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), lowerAscii);
    if (lower.find(kBasicCountPlaceholder) != std::string::npos)
        return shown + " holds \"" + std::string(kBasicCountPlaceholder) +
               "\", the word the Basic text holds in place of its element count until it is known";
    return {};
}

void checkOutputName(std::string_view name) {
    const std::string problem = outputNameProblem(name);
    if (!problem.empty())
        throw Error("Name: " + problem);
}

std::string outputNameFromFileName(std::string_view fileName) {
    std::string_view stem = fileName;
    if (const std::size_t slash = stem.find_last_of('/'); slash != std::string_view::npos)
        stem = stem.substr(slash + 1);
    if (const std::size_t dot = stem.find_last_of('.'); dot != std::string_view::npos && dot > 0)
        stem = stem.substr(0, dot);
    std::string name;
    for (const char c : stem)
        name += isNameChar(c) ? c : '_';
    if (!name.empty() && isAsciiDigit(name[0]))
        name.insert(name.begin(), '_');
    if (name.empty())
        name = kDefaultOutputName;
    if (name.size() > kMaxOutputNameLength)
        name.resize(kMaxOutputNameLength);
    if (reservedIn(name))
        name += '_';
    // The Basic count's word loses a letter: "basiccount" -> "basicount".
    for (std::size_t at = 0; at + kBasicCountPlaceholder.size() <= name.size();) {
        if (equalIgnoringCase(std::string_view(name).substr(at, kBasicCountPlaceholder.size()),
                              kBasicCountPlaceholder))
            name.erase(at + 5, 1);
        else
            ++at;
    }
    return name;
}

} // namespace bitloom
