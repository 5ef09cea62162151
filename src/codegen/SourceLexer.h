#pragma once
// Cutting C/C++, Pascal and Basic source into tokens, for the parsers that find arrays of numbers
// in it (SourceArrays.cpp). The notations of the numbers themselves are base/NumberNotation.h's.

#include "base/Ascii.h"
#include "base/NumberNotation.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bitloom {

using Dialect = NumberDialect;

bool isWordChar(char c);
std::string_view trimmed(std::string_view s);
// A piece of source text as a message quotes it: short, and without control characters.
std::string shown(std::string_view text);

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
    Lexer(std::string_view text, Dialect dialect);

    Token next();

    // The fast road through an array's plain elements, taken after its opening bracket (or Data)
    // when no token is pending: each number of one token followed by a comma, as next() would cut
    // it, whose value is a byte, goes to `bytes`; white space and line ends (not in Basic, where
    // they end the statement) are passed over and comments handed to `comment` as next() would
    // return them. It stops before anything else (a number of another kind or out of range, a
    // sign, a name, a bracket, a directive, the last element before the closing bracket), where
    // next() goes on, so the general reading gives the same results, errors and lines. Returns
    // whether an element was taken.
    template <class CommentFn> bool plainElements(std::vector<std::uint8_t>& bytes, CommentFn&& comment);

    // Off makes plainElements() take nothing, for a test comparing the two roads.
    static void setPlainElementsEnabled(bool enabled);

private:
    // What plainElements() takes next: 0 nothing, 1 a comment (token in `t`), 2 a byte in `value`.
    int plainStep(Token& t, unsigned& value);
    // The value of a number in the commonest notations (up to three decimal digits, one or two
    // hexadecimal ones after 0x, $ or &H), as parseNumber() gives it; false for any other.
    bool plainByte(std::string_view text, unsigned& value) const;

    Token make(Token::Kind kind, std::size_t skipFront = 0, std::size_t skipBack = 0) const;

    std::size_t lineEnd(std::size_t from) const;

    Token toLineEnd(Token::Kind kind, std::size_t opening);

    Token delimited(Token::Kind kind, std::size_t opening, std::string_view closing);

    // A preprocessor line, backslash continuations included.
    Token directive();

    // A string or character literal; one left open ends with its line.
    Token quoted(char quote);

    Token word(Token::Kind kind);

    // Letters, digits and points as far as they go, so that a malformed number ("0x1G", "08")
    // comes out whole and a fraction ("1.5f", "2e-3") as one token; ".." (a Pascal range) ends it.
    Token number();

    std::string_view s_;
    Dialect d_;
    std::size_t i_ = 0;
    std::size_t start_ = 0;
    int line_ = 1;
    int startLine_ = 1;
    bool lineStart_ = true;
    static bool plainEnabled_;
};

template <class CommentFn> bool Lexer::plainElements(std::vector<std::uint8_t>& bytes, CommentFn&& comment) {
    bool taken = false;
    Token t;
    unsigned value = 0;
    for (;;) {
        const int step = plainStep(t, value);
        if (step == 0)
            return taken;
        if (step == 1) {
            comment(t);
        } else {
            bytes.push_back(static_cast<std::uint8_t>(value));
            taken = true;
        }
    }
}

} // namespace bitloom
