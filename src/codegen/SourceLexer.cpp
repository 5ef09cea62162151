/*
 * Splits source text into tokens for three dialects, C, Pascal and Basic, keeping count of lines.
 * next() skips blanks, records where the token starts in start_ and startLine_, and then picks a
 * helper by the first one or two characters. Each helper moves i_ to the token's end and builds it
 * with make(). plainStep() is a quicker path for comma-separated byte lists: it reads comments the
 * way next() does, or takes a small number together with its comma, and otherwise returns 0 so
 * next() takes over. A static flag switches that path off for every Lexer at once.
 */
#include "SourceLexer.h"

#include "base/Ascii.h"

#include <algorithm>

namespace bitloom {

// Letters, digits and underscore continue a word; word() and number() stop at the first other
// character.
bool isWordChar(char c) {
    return isAsciiLetter(c) || isAsciiDigit(c) || c == '_';
}
// Strips only space, tab, CR, LF and form feed from both ends, so a vertical tab survives even
// though next() skips it; an all-blank input gives an empty view.
std::string_view trimmed(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

// Quotes at most the first 40 bytes for a message, turning control bytes and DEL into spaces; a
// 45-byte text shows its first 40 bytes followed by "..." inside the quotes.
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

Lexer::Lexer(std::string_view text, Dialect dialect)
    : s_(text)
    , d_(dialect) {}

Token Lexer::next() {
    for (;;) {
        if (i_ >= s_.size())
            return {Token::End, {}, line_};
        const char c = s_[i_];
        if (c == '\n') {
            ++i_;
            ++line_;
            lineStart_ = true;
            // In Basic a line break is a token of its own, reported on the line it ends, hence
            // line_ - 1 after the increment.
            if (d_ == Dialect::Basic)
                return {Token::Newline, s_.substr(i_ - 1, 1), line_ - 1};
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i_;
            continue;
        }
        // lineStart_ outlives blanks, so a '#' after indentation still counts as being at line
        // start; any token clears it.
        const bool atLineStart = lineStart_;
        lineStart_ = false;
        start_ = i_;
        startLine_ = line_;
        // Past the end n is '\0', so every two-character test fails cleanly on the last character.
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
        if (d_ == Dialect::Pascal && c == '#' && (isAsciiDigit(n) || n == '$')) { // a character by its code
            // Steps over '#' and any '$' so word() reads the digits; the token text still starts
            // at '#', so "#$41" stays whole.
            i_ += n == '$' ? 2 : 1;
            return word(Token::String);
        }

        if (isAsciiDigit(c))
            return number();
        // The prefix character is stepped over and word() takes the rest, so the token keeps its
        // prefix, as in "$FF".
        if (d_ == Dialect::Pascal && ((c == '$' && isWordChar(n)) || (c == '%' && (n == '0' || n == '1')) ||
                                      (c == '&' && isAsciiDigit(n)))) {
            ++i_;
            return word(Token::Number);
        }
        if (d_ == Dialect::Basic && c == '&' && isAsciiLetter(n)) {
            ++i_;
            return word(Token::Number);
        }
        if (isAsciiLetter(c) || c == '_') {
            Token t = word(Token::Identifier);
            // word() has already read the whole word, so "remark" stays an identifier; for REM it
            // rewinds and reads to line end, leaving the three letters out of the text.
            if (d_ == Dialect::Basic && equalIgnoringCase(t.text, "rem")) {
                i_ = start_;
                return toLineEnd(Token::Comment, 3);
            }
            return t;
        }
        // Any other character is one byte of punctuation, so multi-character operators come out as
        // several tokens.
        ++i_;
        return make(Token::Punct);
    }
}

// Shared by all lexers and on until setPlainElementsEnabled(false).
bool Lexer::plainEnabled_ = true;

void Lexer::setPlainElementsEnabled(bool enabled) {
    plainEnabled_ = enabled;
}

// Returns 0 when nothing past blanks was taken and next() must be called, 1 when t holds a
// comment, and 2 when value holds a byte of 0..255 and the comma after it is used up. In Basic a
// newline stops the skip, since next() must return it as a token.
int Lexer::plainStep(Token& t, unsigned& value) {
    if (!plainEnabled_)
        return 0;
    const std::size_t size = s_.size();
    const bool basic = d_ == Dialect::Basic;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; };
    for (;; ++i_) {
        if (i_ >= size)
            return 0;
        const char c = s_[i_];
        if (c == '\n' && !basic) {
            ++line_;
            lineStart_ = true;
        } else if (!blank(c)) {
            break;
        }
    }
    const char c = s_[i_];
    const char n = i_ + 1 < size ? s_[i_ + 1] : '\0';

    // Comments, as next() cuts them.
    const bool lineComment = (!basic && c == '/' && n == '/') || (basic && c == '\'');
    const bool cComment = d_ == Dialect::C && c == '/' && n == '*';
    const bool pascalComment = d_ == Dialect::Pascal && (c == '{' || (c == '(' && n == '*'));
    // Strings and C directives are not handled here; they fall through to return 0.
    if (lineComment || cComment || pascalComment) {
        lineStart_ = false;
        start_ = i_;
        startLine_ = line_;
        t = lineComment ? toLineEnd(Token::Comment, basic ? 1 : 2)
            : cComment  ? delimited(Token::Comment, 2, "*/")
            : c == '{'  ? delimited(Token::Comment, 1, "}")
                        : delimited(Token::Comment, 2, "*)");
        return 1;
    }

    // A number next() would cut as one token, followed by a comma.
    std::size_t j = i_;
    if (isAsciiDigit(c)) {
    } else if (d_ == Dialect::Pascal &&
               ((c == '$' && isWordChar(n)) || (c == '%' && (n == '0' || n == '1')) ||
                (c == '&' && isAsciiDigit(n)))) {
        ++j;
    } else if (basic && c == '&' && isAsciiLetter(n)) {
        ++j;
    } else {
        return 0;
    }
    const auto wordChar = [](char w) { return isAsciiLetter(w) || isAsciiDigit(w) || w == '_'; };
    while (j < size && wordChar(s_[j]))
        ++j;
    const std::string_view text = s_.substr(i_, j - i_);
    // Newlines between the number and its comma are counted apart and only added to line_ on
    // success.
    int lines = 0;
    for (; j < size; ++j) {
        if (s_[j] == '\n' && !basic)
            ++lines;
        else if (!blank(s_[j]))
            break;
    }
    // Only a comma may follow: a point, a digit separator or an exponent's sign, which next()
    // would take into the number, leaves it to next() as well.
    if (j >= size || s_[j] != ',')
        return 0;
    // Anything plainByte() rejects goes through parseNumber(); unless that gives an Integer of at
    // most 255, the whole step returns 0.
    if (!plainByte(text, value)) {
        const ParsedNumber parsed = parseNumber(text, d_);
        if (parsed.kind != NumberKind::Integer || parsed.value > 255)
            return 0;
        value = unsigned(parsed.value);
    }
    i_ = j + 1;
    line_ += lines;
    lineStart_ = false;
    return 2;
}

// A prefix allows at most two hexadecimal digits: "$1F" gives 1*16+15 = 31, while "0x100" is
// refused. Without a prefix, "255" gives 255, and "256" and C's "017" are refused.
bool Lexer::plainByte(std::string_view text, unsigned& value) const {
    const auto hexDigit = [](char c) {
        return isAsciiDigit(c)        ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    // One or two hexadecimal digits after 0x, $ or &H.
    std::size_t prefix = 0;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        prefix = 2;
    else if (text.size() > 1 && text[0] == '$')
        prefix = 1;
    else if (text.size() > 2 && text[0] == '&' && (text[1] == 'h' || text[1] == 'H'))
        prefix = 2;
    if (prefix != 0) {
        if (text.size() - prefix > 2)
            return false;
        unsigned v = 0;
        for (std::size_t k = prefix; k < text.size(); ++k) {
            const int h = hexDigit(text[k]);
            if (h < 0)
                return false;
            v = v * 16 + unsigned(h);
        }
        value = v;
        return true;
    }
    // Up to three decimal digits; C reads a leading 0 as octal, which is left to parseNumber().
    if (text.empty() || text.size() > 3 || (d_ == Dialect::C && text.size() > 1 && text[0] == '0'))
        return false;
    unsigned v = 0;
    for (const char c : text) {
        if (!isAsciiDigit(c))
            return false;
        v = v * 10 + unsigned(c - '0');
    }
    if (v > 255)
        return false;
    value = v;
    return true;
}

Token Lexer::make(Token::Kind kind, std::size_t skipFront, std::size_t skipBack) const {
    const std::size_t from = std::min(start_ + skipFront, i_);
    const std::size_t to = std::max(from, i_ - std::min(skipBack, i_));
    return {kind, s_.substr(from, to - from), startLine_};
}

std::size_t Lexer::lineEnd(std::size_t from) const {
    const std::size_t e = s_.find('\n', from);
    return e == std::string_view::npos ? s_.size() : e;
}

// The text leaves out the opener and stops before the newline, which next() then counts, or
// returns as a token in Basic.
Token Lexer::toLineEnd(Token::Kind kind, std::size_t opening) {
    i_ = lineEnd(start_ + opening);
    return make(kind, opening);
}

// An unclosed comment runs to the end of input and keeps all its text. For "{ a\nb }" the text is
// " a\nb " and line_ grows by one.
Token Lexer::delimited(Token::Kind kind, std::size_t opening, std::string_view closing) {
    const std::size_t e = s_.find(closing, start_ + opening);
    const std::size_t end = e == std::string_view::npos ? s_.size() : e + closing.size();
    line_ += int(std::count(s_.begin() + std::ptrdiff_t(start_), s_.begin() + std::ptrdiff_t(end), '\n'));
    i_ = end;
    return make(kind, opening, e == std::string_view::npos ? 0 : closing.size());
}

// A line whose last character, ignoring trailing CR, spaces and tabs, is a backslash continues
// onto the next, and each continuation bumps line_. The text drops the '#' and keeps the
// backslashes and inner newlines. A backslash on the final line without a newline simply ends the
// directive.
Token Lexer::directive() {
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

// Stops at a newline or the end of input, so an unclosed string keeps its text up to there. The
// quotes stay in the text. In C a backslash takes the next character, so \" does not close the
// string, but a backslash before a newline does not carry it over.
Token Lexer::quoted(char quote) {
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

Token Lexer::word(Token::Kind kind) {
    while (i_ < s_.size() && isWordChar(s_[i_]))
        ++i_;
    return make(kind);
}

// 'e' keeps plainDigits, so "1e+5" takes its sign. After "0x1e" the 'x' has cleared it, so '+'
// ends the token. A point is taken unless two follow, so "1..5" gives "1". C's separator must sit
// between word characters, as in "1'000".
Token Lexer::number() {
    bool plainDigits = true;
    while (i_ < s_.size()) {
        const char c = s_[i_];
        const char n = i_ + 1 < s_.size() ? s_[i_ + 1] : '\0';
        if (isWordChar(c)) {
            if (!isAsciiDigit(c) && lowerAscii(c) != 'e')
                plainDigits = false;
            ++i_;
            if (lowerAscii(c) == 'e' && plainDigits && (n == '+' || n == '-') && i_ + 1 < s_.size() &&
                isAsciiDigit(s_[i_ + 1]))
                ++i_;
        } else if (c == '.' && n != '.') {
            ++i_;
        } else if (d_ == Dialect::C && c == '\'' && isWordChar(n) && i_ > start_ && isWordChar(s_[i_ - 1])) {
            ++i_;
        } else {
            break;
        }
    }
    return make(Token::Number);
}

} // namespace bitloom
