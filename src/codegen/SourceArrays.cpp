// Finding the arrays of numbers in C/C++, Pascal and Basic source: a tokenizer, a parser for each
// language, the notations of numbers, and what Bitloom's header comment and XBM's #define lines
// say of the picture. Decoding what is found is ArrayDecode.cpp's.

#include "ArrayDecode.h"

#include "base/Ascii.h"

#include <algorithm>
#include <limits>
#include <map>

namespace bitloom {

namespace {

// ---------------------------------------------------------------------------------------------
// Characters and words

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isWordChar(char c) {
    return isAlpha(c) || isDigit(c) || c == '_';
}
std::string_view trimmed(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

// A piece of source text as a message quotes it: short, and without control characters.
std::string shown(std::string_view text) {
    constexpr std::size_t kLongest = 40;
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < kLongest; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        out += (c < 0x20 || c == 0x7F) ? ' ' : char(c);
    }
    if (text.size() > kLongest)
        out += "...";
    return "\"" + out + "\"";
}

// ---------------------------------------------------------------------------------------------
// Numbers

enum class Dialect { C, Pascal, Basic };

enum class NumberKind { Integer, Fraction, Malformed };

struct ParsedNumber {
    NumberKind kind = NumberKind::Malformed;
    unsigned long long value = 0; // saturates: every value past a byte is as wrong as another
};

int digitValue(char c) {
    if (isDigit(c))
        return c - '0';
    c = lowerAscii(c);
    return (c >= 'a' && c <= 'z') ? c - 'a' + 10 : 99;
}

// Digits in a radix, all of them valid and at least one.
bool parseDigits(std::string_view digits, int radix, unsigned long long& value) {
    if (digits.empty())
        return false;
    value = 0;
    for (const char c : digits) {
        const int d = digitValue(c);
        if (d >= radix)
            return false;
        if (value <= (std::numeric_limits<unsigned long long>::max() - unsigned(d)) / unsigned(radix))
            value = value * unsigned(radix) + unsigned(d);
        else
            value = std::numeric_limits<unsigned long long>::max();
    }
    return true;
}

// C's integer suffixes: u, l, ll in any case and order.
std::string_view withoutIntegerSuffix(std::string_view s) {
    std::size_t end = s.size();
    while (end > 0) {
        const char c = lowerAscii(s[end - 1]);
        if (c != 'u' && c != 'l')
            break;
        --end;
    }
    return s.substr(0, end);
}

// One number token in any of the notations the dialect knows. The token is a run of letters,
// digits and its prefix character, as the lexer cut it.
ParsedNumber parseNumber(std::string_view token, Dialect dialect) {
    ParsedNumber n;
    std::string withoutSeparators;
    std::string_view s = token;
    if (dialect == Dialect::C && token.find('\'') != std::string_view::npos) { // C++14 digit separators
        for (const char c : token)
            if (c != '\'')
                withoutSeparators += c;
        s = withoutSeparators;
    }
    if (s.empty())
        return n;

    const auto integer = [&n](bool ok) {
        n.kind = ok ? NumberKind::Integer : NumberKind::Malformed;
        return n;
    };
    if (s[0] == '$')
        return integer(parseDigits(s.substr(1), 16, n.value));
    if (s[0] == '%')
        return integer(parseDigits(s.substr(1), 2, n.value));
    if (s[0] == '&') {
        if (s.size() > 1 && isAlpha(s[1])) {
            const char prefix = lowerAscii(s[1]);
            const int radix = prefix == 'h' ? 16 : prefix == 'b' ? 2 : prefix == 'o' ? 8 : 0;
            return integer(radix != 0 && parseDigits(s.substr(2), radix, n.value));
        }
        return integer(parseDigits(s.substr(1), 8, n.value)); // Free Pascal's octal
    }
    if (s.find('.') != std::string_view::npos) {
        n.kind = NumberKind::Fraction;
        return n;
    }
    // Assembler's hexadecimal: a digit first, an h last.
    if (s.size() >= 2 && lowerAscii(s.back()) == 'h' && parseDigits(s.substr(0, s.size() - 1), 16, n.value))
        return integer(true);
    if (s.size() >= 2 && s[0] == '0' && lowerAscii(s[1]) == 'x')
        return integer(parseDigits(dialect == Dialect::C ? withoutIntegerSuffix(s.substr(2)) : s.substr(2),
                                   16, n.value));
    if (s.size() >= 2 && s[0] == '0' && lowerAscii(s[1]) == 'b')
        return integer(
            parseDigits(dialect == Dialect::C ? withoutIntegerSuffix(s.substr(2)) : s.substr(2), 2, n.value));
    const std::string_view digits = dialect == Dialect::C ? withoutIntegerSuffix(s) : s;
    if (std::all_of(digits.begin(), digits.end(), isDigit) && !digits.empty()) {
        // C reads a leading 0 as octal, as a compiler does; Pascal and Basic as decimal.
        if (dialect == Dialect::C && digits.size() > 1 && digits[0] == '0')
            return integer(parseDigits(digits.substr(1), 8, n.value));
        return integer(parseDigits(digits, 10, n.value));
    }
    // A decimal exponent or a float suffix: a fraction, not an integer.
    const std::size_t e = s.find_first_of("eE");
    if (e != std::string_view::npos && e > 0 &&
        std::all_of(s.begin(), s.begin() + std::ptrdiff_t(e), isDigit)) {
        n.kind = NumberKind::Fraction;
        return n;
    }
    return n;
}

// Arduino's binary.h names every byte from B0 to B11111111.
bool arduinoBinary(std::string_view word, unsigned long long& value) {
    return word.size() >= 2 && word.size() <= 9 && word[0] == 'B' &&
           std::all_of(word.begin() + 1, word.end(), [](char c) { return c == '0' || c == '1'; }) &&
           parseDigits(word.substr(1), 2, value);
}

// ---------------------------------------------------------------------------------------------
// Tokens

struct Token {
    enum Kind : std::uint8_t { End, Identifier, Number, String, Punct, Newline, Comment, Directive };
    Kind kind = End;
    std::string_view text;
    int line = 0;

    bool is(char c) const { return kind == Punct && text.size() == 1 && text[0] == c; }
    bool word(std::string_view w) const { return kind == Identifier && equalIgnoringCase(text, w); }
};

// Cuts source text into tokens. Comments come out as tokens of their own (the header comment
// carries the size and layout); strings and character literals as one token each, so braces or
// quotes inside them stay inert. Only Basic, whose statements end with the line, sees line ends.
class Lexer {
public:
    Lexer(std::string_view text, Dialect dialect)
        : s_(text)
        , d_(dialect) {}

    Token next() {
        for (;;) {
            if (i_ >= s_.size())
                return {Token::End, {}, line_};
            const char c = s_[i_];
            if (c == '\n') {
                ++i_;
                ++line_;
                lineStart_ = true;
                if (d_ == Dialect::Basic)
                    return {Token::Newline, s_.substr(i_ - 1, 1), line_ - 1};
                continue;
            }
            if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++i_;
                continue;
            }
            const bool atLineStart = lineStart_;
            lineStart_ = false;
            start_ = i_;
            startLine_ = line_;
            const char n = i_ + 1 < s_.size() ? s_[i_ + 1] : '\0';

            if (d_ != Dialect::Basic && c == '/' && n == '/')
                return toLineEnd(Token::Comment, 2);
            if (d_ == Dialect::C && c == '/' && n == '*')
                return delimited(Token::Comment, 2, "*/");
            if (d_ == Dialect::Pascal && c == '{')
                return delimited(Token::Comment, 1, "}");
            if (d_ == Dialect::Pascal && c == '(' && n == '*')
                return delimited(Token::Comment, 2, "*)");
            if (d_ == Dialect::Basic && c == '\'')
                return toLineEnd(Token::Comment, 1);
            if (d_ == Dialect::C && c == '#' && atLineStart)
                return directive();

            if ((d_ == Dialect::C && (c == '"' || c == '\'')) || (d_ == Dialect::Pascal && c == '\'') ||
                (d_ == Dialect::Basic && c == '"'))
                return quoted(c);
            if (d_ == Dialect::Pascal && c == '#' && (isDigit(n) || n == '$')) { // a character by its code
                i_ += n == '$' ? 2 : 1;
                return word(Token::String);
            }

            if (isDigit(c))
                return number();
            if (d_ == Dialect::Pascal && ((c == '$' && isWordChar(n)) ||
                                          (c == '%' && (n == '0' || n == '1')) || (c == '&' && isDigit(n)))) {
                ++i_;
                return word(Token::Number);
            }
            if (d_ == Dialect::Basic && c == '&' && isAlpha(n)) {
                ++i_;
                return word(Token::Number);
            }
            if (isAlpha(c) || c == '_') {
                Token t = word(Token::Identifier);
                if (d_ == Dialect::Basic && equalIgnoringCase(t.text, "rem")) {
                    i_ = start_;
                    return toLineEnd(Token::Comment, 3);
                }
                return t;
            }
            ++i_;
            return make(Token::Punct);
        }
    }

private:
    Token make(Token::Kind kind, std::size_t skipFront = 0, std::size_t skipBack = 0) const {
        const std::size_t from = std::min(start_ + skipFront, i_);
        const std::size_t to = std::max(from, i_ - std::min(skipBack, i_));
        return {kind, s_.substr(from, to - from), startLine_};
    }

    std::size_t lineEnd(std::size_t from) const {
        const std::size_t e = s_.find('\n', from);
        return e == std::string_view::npos ? s_.size() : e;
    }

    Token toLineEnd(Token::Kind kind, std::size_t opening) {
        i_ = lineEnd(start_ + opening);
        return make(kind, opening);
    }

    Token delimited(Token::Kind kind, std::size_t opening, std::string_view closing) {
        const std::size_t e = s_.find(closing, start_ + opening);
        const std::size_t end = e == std::string_view::npos ? s_.size() : e + closing.size();
        line_ += int(std::count(s_.begin() + std::ptrdiff_t(start_), s_.begin() + std::ptrdiff_t(end), '\n'));
        i_ = end;
        return make(kind, opening, e == std::string_view::npos ? 0 : closing.size());
    }

    // A preprocessor line, backslash continuations included.
    Token directive() {
        for (;;) {
            const std::size_t e = lineEnd(i_);
            std::size_t last = e;
            while (last > i_ && (s_[last - 1] == '\r' || s_[last - 1] == ' ' || s_[last - 1] == '\t'))
                --last;
            if (e < s_.size() && last > i_ && s_[last - 1] == '\\') {
                i_ = e + 1;
                ++line_;
                continue;
            }
            i_ = e;
            return make(Token::Directive, 1);
        }
    }

    // A string or character literal; one left open ends with its line.
    Token quoted(char quote) {
        ++i_;
        while (i_ < s_.size() && s_[i_] != '\n') {
            const char c = s_[i_];
            if (d_ != Dialect::Pascal && d_ != Dialect::Basic && c == '\\' && i_ + 1 < s_.size() &&
                s_[i_ + 1] != '\n') {
                i_ += 2;
                continue;
            }
            ++i_;
            if (c == quote) {
                if (d_ == Dialect::Pascal && i_ < s_.size() && s_[i_] == quote) { // '' stands for one '
                    ++i_;
                    continue;
                }
                break;
            }
        }
        return make(Token::String);
    }

    Token word(Token::Kind kind) {
        while (i_ < s_.size() && isWordChar(s_[i_]))
            ++i_;
        return make(kind);
    }

    // Letters, digits and points as far as they go, so that a malformed number ("0x1G", "08")
    // comes out whole and a fraction ("1.5f", "2e-3") as one token; ".." (a Pascal range) ends it.
    Token number() {
        bool plainDigits = true;
        while (i_ < s_.size()) {
            const char c = s_[i_];
            const char n = i_ + 1 < s_.size() ? s_[i_ + 1] : '\0';
            if (isWordChar(c)) {
                if (!isDigit(c) && lowerAscii(c) != 'e')
                    plainDigits = false;
                ++i_;
                if (lowerAscii(c) == 'e' && plainDigits && (n == '+' || n == '-') && i_ + 1 < s_.size() &&
                    isDigit(s_[i_ + 1]))
                    ++i_;
            } else if (c == '.' && n != '.') {
                ++i_;
            } else if (d_ == Dialect::C && c == '\'' && isWordChar(n) && i_ > start_ &&
                       isWordChar(s_[i_ - 1])) {
                ++i_;
            } else {
                break;
            }
        }
        return make(Token::Number);
    }

    std::string_view s_;
    Dialect d_;
    std::size_t i_ = 0;
    std::size_t start_ = 0;
    int line_ = 1;
    int startLine_ = 1;
    bool lineStart_ = true;
};

// ---------------------------------------------------------------------------------------------
// What a file says of its pictures

// Bitloom's header comment and constants, for the array that follows them.
struct HeaderInfo {
    bool seen = false; // the "Code For ..." line of our header comment
    std::optional<int> sizeWidth, sizeHeight;
    std::optional<int> constWidth, constHeight;
    std::optional<Layout> layout;
};

std::optional<int> smallInt(std::string_view digits) {
    unsigned long long v = 0;
    if (!std::all_of(digits.begin(), digits.end(), isDigit) || !parseDigits(digits, 10, v) ||
        v > unsigned(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(v);
}

void readHeaderComment(std::string_view comment, HeaderInfo& header) {
    // Every line of the array text has a comment of its own, starting with a count: one look
    // at the first character passes over it.
    if (comment.find('\n') == std::string_view::npos) {
        const std::string_view line = trimmed(comment);
        if (line.empty() || !(line[0] == 'C' || line[0] == 'S' || line[0] == 'L'))
            return;
    }
    std::size_t from = 0;
    while (from <= comment.size()) {
        std::size_t e = comment.find('\n', from);
        if (e == std::string_view::npos)
            e = comment.size();
        std::string_view line = trimmed(comment.substr(from, e - from));
        from = e + 1;
        if (!line.empty() && line[0] == '\'') // Basic's lines inside one block, as a test may pass them
            line = trimmed(line.substr(1));
        if (line == "Code For C & C++" || line == "Code For Pascal & Delphi" || line == "Code For Basic") {
            header = HeaderInfo{};
            header.seen = true;
        } else if (!header.seen) {
            continue;
        } else if (line.substr(0, 13) == "Size: Width: ") {
            const std::size_t h = line.find("Height: ");
            if (h != std::string_view::npos) {
                header.sizeWidth = smallInt(trimmed(line.substr(13, h - 13)));
                header.sizeHeight = smallInt(trimmed(line.substr(h + 8)));
            }
        } else if (line == "Scan Mode: Rows") {
            header.layout = Layout::classic(ScanMode::Rows);
        } else if (line == "Scan Mode: Columns") {
            header.layout = Layout::classic(ScanMode::Columns);
        } else if (line.substr(0, 8) == "Layout: ") {
            Layout layout;
            if (layoutFromTitle(trimmed(line.substr(8)), layout))
                header.layout = layout;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Parsing

// The elements of one array, in whatever brackets the dialect uses.
class ElementReader {
public:
    explicit ElementReader(Dialect dialect)
        : dialect_(dialect) {}

    // One token of the current element.
    void add(const Token& t) {
        if (count_ == 0) {
            first_ = t;
            line_ = t.line;
        }
        if (count_ == 1)
            second_ = t;
        last_ = t;
        ++count_;
    }

    // The element ends (a comma, a bracket or the array's end).
    void finish(const std::string& arrayName) {
        if (count_ == 0)
            return;
        const int count = count_;
        count_ = 0;
        if (!isBytes_)
            return;
        Token number = first_;
        bool negative = false;
        if (count == 2 && (first_.is('-') || first_.is('+')) && second_.kind == Token::Number) {
            negative = first_.is('-');
            number = second_;
        } else if (count != 1) {
            isBytes_ = false; // an expression: not an array of plain numbers
            return;
        }
        unsigned long long value = 0;
        if (number.kind == Token::Identifier && dialect_ == Dialect::C && arduinoBinary(number.text, value)) {
            // a byte from binary.h
        } else if (number.kind == Token::Number) {
            const ParsedNumber parsed = parseNumber(number.text, dialect_);
            if (parsed.kind == NumberKind::Fraction) {
                isBytes_ = false;
                return;
            }
            if (parsed.kind == NumberKind::Malformed) {
                fail(arrayName, " is not a number");
                return;
            }
            value = parsed.value;
        } else {
            isBytes_ = false; // a name, a string, a character: no array of bytes
            return;
        }
        if (negative ? value > 128 : value > 255) {
            fail(arrayName, " is not a byte (0 to 255, or -128 to -1)");
            return;
        }
        const unsigned byte = negative ? (256 - unsigned(value)) & 0xFF : unsigned(value);
        if (error_.empty())
            bytes_.push_back(static_cast<std::uint8_t>(byte));
    }

    void failUnclosed(const std::string& arrayName, int line, char closing) {
        if (!error_.empty())
            return;
        error_ = described(arrayName, line) + " has no closing " + std::string(1, closing) + ".";
        bytes_.clear();
        bytes_.shrink_to_fit();
    }

    bool isBytes() const { return isBytes_; }
    bool hasNumbers() const { return !bytes_.empty() || !error_.empty(); }
    std::vector<std::uint8_t>& bytes() { return bytes_; }
    const std::string& error() const { return error_; }

private:
    static std::string described(const std::string& arrayName, int line) {
        return arrayName.empty() ? "The array on line " + std::to_string(line)
                                 : "The array \"" + arrayName + "\"";
    }

    void fail(const std::string& arrayName, const char* what) {
        if (!error_.empty())
            return;
        const char* begin = first_.text.data();
        const char* end = last_.text.data() + last_.text.size();
        const std::string_view text(begin, std::size_t(end - begin));
        error_ =
            described(arrayName, line_) + ", line " + std::to_string(line_) + ": " + shown(text) + what + ".";
        bytes_.clear();
        bytes_.shrink_to_fit();
    }

    Dialect dialect_;
    Token first_, second_, last_;
    int count_ = 0;
    int line_ = 0;
    bool isBytes_ = true;
    std::vector<std::uint8_t> bytes_;
    std::string error_;
};

struct ParseResult {
    std::vector<SourceArray> arrays;
    int structures = 0; // arrays of any kind found, bytes or not
};

// Common to the three dialects: a token stream with one token of look-back, comments read for
// the header, and the metadata that goes with the next array.
class Parser {
public:
    Parser(std::string_view text, Dialect dialect)
        : lexer_(text, dialect) {}

protected:
    Token next() {
        if (pushedBack_) {
            pushedBack_ = false;
            return back_;
        }
        for (;;) {
            const Token t = lexer_.next();
            if (t.kind == Token::Comment) {
                readHeaderComment(t.text, header_);
                continue;
            }
            if (t.kind == Token::Directive) {
                readDirective(t.text);
                continue;
            }
            return t;
        }
    }
    void pushBack(const Token& t) {
        back_ = t;
        pushedBack_ = true;
    }

    // `name = 32` (C and Basic) or `name : word = 32` (Pascal) after the name, in a file with our header.
    void readConstant(const Token& name) {
        if (!header_.seen)
            return;
        Token t = next();
        if (t.is(':')) {
            t = next();
            if (t.kind != Token::Identifier)
                return pushBack(t);
            t = next();
        }
        if (!t.is('='))
            return pushBack(t);
        t = next();
        if (t.kind != Token::Number)
            return pushBack(t);
        const std::optional<int> value = smallInt(t.text);
        (equalIgnoringCase(name.text, "image_width") ? header_.constWidth : header_.constHeight) = value;
    }
    bool isSizeConstant(const Token& t) const {
        return t.kind == Token::Identifier &&
               (equalIgnoringCase(t.text, "image_width") || equalIgnoringCase(t.text, "image_height"));
    }

    // The new array takes what the file said of it: our header, else an XBM file's #define lines.
    SourceArray startArray(std::string name, int line) {
        SourceArray a;
        a.name = std::move(name);
        a.line = line;
        if (header_.seen) {
            a.width = header_.constWidth ? header_.constWidth : header_.sizeWidth;
            a.height = header_.constHeight ? header_.constHeight : header_.sizeHeight;
            a.layout = header_.layout;
            header_ = HeaderInfo{};
        } else if (a.name.size() > 5 && a.name.compare(a.name.size() - 5, 5, "_bits") == 0) {
            const std::string stem = a.name.substr(0, a.name.size() - 5);
            const auto w = defines_.find(stem + "_width");
            const auto h = defines_.find(stem + "_height");
            if (w != defines_.end() && h != defines_.end()) {
                a.width = w->second;
                a.height = h->second;
                a.layout = Layout{ScanMode::Rows, BitOrder::LsbFirst, false};
            }
        }
        return a;
    }

    void endArray(SourceArray array, ElementReader& elements) {
        ++result_.structures;
        if (!elements.isBytes() || !elements.hasNumbers())
            return;
        array.error = elements.error();
        array.bytes = std::move(elements.bytes());
        result_.arrays.push_back(std::move(array));
    }

    ParseResult result_;

private:
    // `#define NAME_width 12`, as XBM files state their size.
    void readDirective(std::string_view line) {
        std::size_t i = 0;
        const auto skipBlanks = [&] {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
                ++i;
        };
        const auto wordAt = [&] {
            const std::size_t from = i;
            while (i < line.size() && isWordChar(line[i]))
                ++i;
            return line.substr(from, i - from);
        };
        skipBlanks();
        if (wordAt() != "define")
            return;
        skipBlanks();
        const std::string_view name = wordAt();
        skipBlanks();
        const std::string_view value = wordAt();
        if (name.empty() ||
            !(name.size() > 6 && (name.substr(name.size() - 6) == "_width" ||
                                  (name.size() > 7 && name.substr(name.size() - 7) == "_height"))))
            return;
        const ParsedNumber n = parseNumber(value, Dialect::C);
        if (n.kind == NumberKind::Integer && n.value <= unsigned(std::numeric_limits<int>::max()) &&
            trimmed(line.substr(i)).empty())
            defines_[std::string(name)] = int(n.value);
    }

    Lexer lexer_;
    Token back_;
    bool pushedBack_ = false;
    HeaderInfo header_;
    std::map<std::string, int> defines_;
};

// C and C++: `type name[...] attributes = { ... };`, nested braces flattened.
class CParser : public Parser {
public:
    explicit CParser(std::string_view text)
        : Parser(text, Dialect::C) {}

    ParseResult run() {
        Token previous;
        for (Token t = next(); t.kind != Token::End; t = next()) {
            if (isSizeConstant(t)) {
                readConstant(t);
            } else if (t.is('[') && previous.kind == Token::Identifier) {
                tryArray(previous);
            }
            previous = t;
        }
        return std::move(result_);
    }

private:
    // After the name and its '['; a construct that turns out to be no array leaves the token
    // that told so to be read again.
    void tryArray(const Token& name) {
        // The dimensions: [N] or [] and more of them.
        for (;;) {
            int depth = 1;
            while (depth > 0) {
                const Token t = next();
                if (t.kind == Token::End || t.is(';') || t.is('{') || t.is('}'))
                    return pushBack(t);
                depth += t.is('[') ? 1 : t.is(']') ? -1 : 0;
            }
            const Token t = next();
            if (!t.is('[')) {
                pushBack(t);
                break;
            }
        }
        // Attributes (PROGMEM, __attribute__((...)), alignas(4)) up to '='; or C++'s `name[] {`.
        Token t = next();
        if (!t.is('{')) {
            int parens = 0;
            while (!t.is('=') || parens > 0) {
                if (t.kind == Token::End || t.is(';') || t.is('{') || t.is('}') || t.word("of") ||
                    (parens == 0 && !(t.kind == Token::Identifier || t.is('(') || t.kind == Token::String)))
                    return pushBack(t);
                parens += t.is('(') ? 1 : t.is(')') ? -1 : 0;
                t = next();
            }
            t = next();
            if (!t.is('{'))
                return pushBack(t);
        }
        const int line = name.line;
        SourceArray array = startArray(std::string(name.text), line);
        ElementReader elements(Dialect::C);
        int depth = 1;
        while (depth > 0) {
            t = next();
            if (t.kind == Token::End) {
                elements.finish(array.name);
                elements.failUnclosed(array.name, line, '}');
                break;
            }
            if (t.is('{') || t.is('}') || t.is(',')) {
                elements.finish(array.name);
                depth += t.is('{') ? 1 : t.is('}') ? -1 : 0;
            } else {
                elements.add(t);
            }
        }
        endArray(std::move(array), elements);
    }
};

// Pascal and Delphi: `name : [packed] array[...] of type = ( ... );`, nested parentheses flattened.
class PascalParser : public Parser {
public:
    explicit PascalParser(std::string_view text)
        : Parser(text, Dialect::Pascal) {}

    ParseResult run() {
        Token previous;
        for (Token t = next(); t.kind != Token::End; t = next()) {
            if (isSizeConstant(t)) {
                readConstant(t);
            } else if (t.is(':') && previous.kind == Token::Identifier) {
                tryArray(previous);
            }
            previous = t;
        }
        return std::move(result_);
    }

private:
    void tryArray(const Token& name) {
        Token t = next();
        if (t.word("packed"))
            t = next();
        if (!t.word("array"))
            return pushBack(t);
        t = next();
        if (!t.is('['))
            return pushBack(t);
        for (t = next(); !t.is(']'); t = next())
            if (t.kind == Token::End || t.is(';') || t.is('=') || t.is('('))
                return pushBack(t);
        if (!(t = next()).word("of"))
            return pushBack(t);
        // The element type, then '='.
        for (t = next(); !t.is('='); t = next())
            if (t.kind != Token::Identifier)
                return pushBack(t);
        if (!(t = next()).is('('))
            return pushBack(t);

        const int line = name.line;
        SourceArray array = startArray(std::string(name.text), line);
        ElementReader elements(Dialect::Pascal);
        int depth = 1;
        while (depth > 0) {
            t = next();
            if (t.kind == Token::End) {
                elements.finish(array.name);
                elements.failUnclosed(array.name, line, ')');
                break;
            }
            if (t.is('(') || t.is(')') || t.is(',')) {
                elements.finish(array.name);
                depth += t.is('(') ? 1 : t.is(')') ? -1 : 0;
            } else {
                elements.add(t);
            }
        }
        endArray(std::move(array), elements);
    }
};

// Basic: an array is a run of Data lines, named by the label before it (`name:`). Blank lines
// and comments go on with the run; any other statement or a label ends it.
class BasicParser : public Parser {
public:
    explicit BasicParser(std::string_view text)
        : Parser(text, Dialect::Basic) {}

    ParseResult run() {
        for (;;) {
            Token t = next();
            if (t.kind == Token::End)
                break;
            if (t.kind == Token::Newline)
                continue;
            if (t.kind == Token::Number && std::all_of(t.text.begin(), t.text.end(), isDigit))
                t = next(); // a line number
            if (t.kind == Token::Newline || t.kind == Token::End) {
                pushBack(t);
            } else if (t.word("data")) {
                readData(t);
            } else if (t.kind == Token::Identifier && isLabel()) {
                endRun();
                label_ = std::string(t.text);
                skipLine();
            } else {
                if (t.word("const") || t.word("dim")) {
                    const Token name = next();
                    if (isSizeConstant(name))
                        readConstant(name);
                    else
                        pushBack(name);
                }
                endRun();
                label_.clear();
                skipLine();
            }
        }
        endRun();
        return std::move(result_);
    }

private:
    bool isLabel() {
        const Token t = next();
        if (t.is(':'))
            return true;
        pushBack(t);
        return false;
    }

    void skipLine() {
        Token t = next();
        while (t.kind != Token::Newline && t.kind != Token::End)
            t = next();
    }

    // The values after Data, to the line's end or a ':' that starts the next statement.
    void readData(const Token& keyword) {
        if (!run_) {
            run_ = startArray(label_, keyword.line);
            label_.clear();
            elements_.emplace(Dialect::Basic);
        }
        for (Token t = next();; t = next()) {
            if (t.kind == Token::Newline || t.kind == Token::End || t.is(':') || t.is(',')) {
                elements_->finish(run_->name);
                if (t.is(':'))
                    return skipLine();
                if (!t.is(','))
                    return;
            } else {
                elements_->add(t);
            }
        }
    }

    void endRun() {
        if (!run_)
            return;
        endArray(std::move(*run_), *elements_);
        run_.reset();
        elements_.reset();
    }

    std::string label_;
    std::optional<SourceArray> run_;
    std::optional<ElementReader> elements_;
};

ParseResult parse(std::string_view text, Dialect dialect) {
    switch (dialect) {
    case Dialect::C:
        return CParser(text).run();
    case Dialect::Pascal:
        return PascalParser(text).run();
    default:
        return BasicParser(text).run();
    }
}

// The language our header comment names, near the start of the file.
std::optional<Dialect> headerDialect(std::string_view text) {
    const std::string_view head = text.substr(0, 4096);
    const auto line = [&](std::string_view words) {
        for (std::size_t at = head.find(words); at != std::string_view::npos; at = head.find(words, at + 1)) {
            const std::size_t end = at + words.size();
            if (end < head.size() && head[end] != '\r' && head[end] != '\n')
                continue;
            std::size_t b = at;
            while (b > 0 && (head[b - 1] == '\t' || head[b - 1] == ' ' || head[b - 1] == '\''))
                --b;
            if (b == 0 || head[b - 1] == '\n')
                return true;
        }
        return false;
    };
    if (line("Code For C & C++"))
        return Dialect::C;
    if (line("Code For Pascal & Delphi"))
        return Dialect::Pascal;
    if (line("Code For Basic"))
        return Dialect::Basic;
    return std::nullopt;
}

} // namespace

std::vector<SourceArray> readSourceArrays(std::string_view text) {
    if (const std::optional<Dialect> dialect = headerDialect(text))
        return parse(text, *dialect).arrays;
    // The first language whose arrays the text holds: C's brackets and braces, Pascal's
    // `array[...] of`, Basic's Data lines, each unlikely in the other two.
    for (const Dialect dialect : {Dialect::C, Dialect::Pascal, Dialect::Basic}) {
        ParseResult result = parse(text, dialect);
        if (result.structures > 0)
            return std::move(result.arrays);
    }
    return {};
}

} // namespace bitloom
