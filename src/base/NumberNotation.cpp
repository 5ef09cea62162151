#include "NumberNotation.h"

#include "Ascii.h"

#include <algorithm>
#include <limits>
#include <string>

namespace bitloom {

namespace {

int digitValue(char c) {
    if (isAsciiDigit(c))
        return c - '0';
    c = lowerAscii(c);
    return (c >= 'a' && c <= 'z') ? c - 'a' + 10 : 99;
}

} // namespace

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

namespace {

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

} // namespace

ParsedNumber parseNumber(std::string_view token, NumberDialect dialect) {
    ParsedNumber n;
    std::string withoutSeparators;
    std::string_view s = token;
    if (dialect == NumberDialect::C && token.find('\'') != std::string_view::npos) { // C++14 digit separators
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
        if (s.size() > 1 && isAsciiLetter(s[1])) {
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
        return integer(parseDigits(
            dialect == NumberDialect::C ? withoutIntegerSuffix(s.substr(2)) : s.substr(2), 16, n.value));
    if (s.size() >= 2 && s[0] == '0' && lowerAscii(s[1]) == 'b')
        return integer(parseDigits(
            dialect == NumberDialect::C ? withoutIntegerSuffix(s.substr(2)) : s.substr(2), 2, n.value));
    const std::string_view digits = dialect == NumberDialect::C ? withoutIntegerSuffix(s) : s;
    if (std::all_of(digits.begin(), digits.end(), isAsciiDigit) && !digits.empty()) {
        // C reads a leading 0 as octal, as a compiler does; Pascal and Basic as decimal.
        if (dialect == NumberDialect::C && digits.size() > 1 && digits[0] == '0')
            return integer(parseDigits(digits.substr(1), 8, n.value));
        return integer(parseDigits(digits, 10, n.value));
    }
    // A decimal exponent or a float suffix: a fraction, not an integer.
    const std::size_t e = s.find_first_of("eE");
    if (e != std::string_view::npos && e > 0 &&
        std::all_of(s.begin(), s.begin() + std::ptrdiff_t(e), isAsciiDigit)) {
        n.kind = NumberKind::Fraction;
        return n;
    }
    return n;
}

bool arduinoBinary(std::string_view word, unsigned long long& value) {
    return word.size() >= 2 && word.size() <= 9 && word[0] == 'B' &&
           std::all_of(word.begin() + 1, word.end(), [](char c) { return c == '0' || c == '1'; }) &&
           parseDigits(word.substr(1), 2, value);
}

} // namespace bitloom
