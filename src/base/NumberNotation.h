#pragma once
// The notations of integers in source text, as C/C++, Pascal and Basic write them: hexadecimal
// (0x1F, $1F, &h1F, 1Fh), decimal, octal (C's leading 0, &o, Free Pascal's &17) and binary (0b...,
// %..., &b..., Arduino's B...). Shared by every reader of arrays in source text (reading arrays
// back, XBM pictures), so that one number reads the same everywhere.

#include <string_view>

namespace bitloom {

enum class NumberDialect { C, Pascal, Basic };

enum class NumberKind { Integer, Fraction, Malformed };

struct ParsedNumber {
    NumberKind kind = NumberKind::Malformed;
    unsigned long long value = 0; // saturates: every value past a byte is as wrong as another
};

// Digits in a radix (2 to 36), all of them valid and at least one; the value saturates.
bool parseDigits(std::string_view digits, int radix, unsigned long long& value);

// One number token in any of the notations the dialect knows: a run of letters, digits, digit
// separators and its prefix character. C reads a leading 0 as octal, as a compiler does; Pascal
// and Basic as decimal. A fraction or exponent is a Fraction; anything else not a number is
// Malformed.
ParsedNumber parseNumber(std::string_view token, NumberDialect dialect);

// Arduino's binary.h names every byte from B0 to B11111111.
bool arduinoBinary(std::string_view word, unsigned long long& value);

} // namespace bitloom
