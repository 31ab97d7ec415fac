/*
 * String helpers: trimming by character class, ASCII-only case mapping and ordering, and strict
 * parsing of integers and decimals. The four Trim functions share TrimBy and differ only in which
 * bytes they strip. ParseInteger narrows ParseInteger64 to int32. The two hexadecimal-aware
 * parsers are settings of ParseBySyntax, a hand-written scanner. Case functions change only A..Z
 * and a..z, leaving bytes from 0x80 up as they are.
 */
#include "platform/core/runtime/Text.h"

#include <algorithm>

#include <cerrno>
#include <charconv>
#include <cstdlib>

namespace platform {

namespace {

// Bytes are passed to the predicate as unsigned, so a byte from 0x80 up is seen as 128..255. Text
// that is empty or wholly trimmed gives an empty string.
template <typename Trimmed>
std::string TrimBy(std::string_view s, Trimmed trimmed) {
    size_t b = 0, e = s.size();
    while (b < e && trimmed(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && trimmed(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

struct IntegerSyntax {
    bool leadingSpaces;  // spaces before the sign skipped
    bool zeroX;          // "0x" as well as '$' opens hexadecimal digits
    bool hexBits;        // unsigned hexadecimal above INT32_MAX wraps to negative
};

// Stages: blanks, sign, radix prefix, digits (at least one, nothing after),
// then the range of the rule.
std::optional<std::int32_t> ParseBySyntax(std::string_view s, IntegerSyntax syntax) {
    std::size_t i = 0;
    if (syntax.leadingSpaces)
        while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    // Only one sign is taken. A second sign reaches the digit loop and fails there.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int base = 10;
    // '$' opens hexadecimal in every syntax; "0x" does so only when zeroX is set.
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (syntax.zeroX && i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // An empty text, a lone sign or a prefix with no digits gives nothing.
    if (i >= s.size()) return std::nullopt;
    long long v = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return std::nullopt;
        v = v * base + d;
        // 0x100000000 is just above 0xFFFFFFFF, the largest value any rule accepts. Long digit
        // strings therefore stop here instead of overflowing.
        if (v > 0x100000000LL) return std::nullopt;  // past every rule's range; keeps v from overflowing
    }
    if (negative) v = -v;
    // For example, "$FFFFFFFF" is 4294967295 and becomes -1, while "$80000000" becomes INT32_MIN.
    // Without hexBits, both fail the range check.
    if (syntax.hexBits && base == 16 && v > INT32_MAX && v <= 0xFFFFFFFFLL) v -= 0x100000000LL;
    // The sign is applied first, so "-2147483648" still fits.
    if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(v);
}

bool IsWhitespace(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string TrimSpaces(std::string_view s) {
    return TrimBy(s, [](unsigned char c) { return c == ' '; });
}

std::string TrimBlanks(std::string_view s) {
    return TrimBy(s, [](unsigned char c) { return c == ' ' || c == '\t'; });
}

std::string TrimWhitespace(std::string_view s) { return TrimBy(s, IsWhitespace); }

// Every byte from 0 to 0x20 is stripped, including controls that TrimWhitespace keeps.
std::string TrimControls(std::string_view s) {
    return TrimBy(s, [](unsigned char c) { return c <= ' '; });
}

// An empty text counts as blank.
bool IsBlank(std::string_view s) {
    for (char c : s)
        if (!IsWhitespace(static_cast<unsigned char>(c))) return false;
    return true;
}

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string AsciiUpper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = AsciiUpper(c);
    return out;
}

std::string AsciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = AsciiLower(c);
    return out;
}

bool LessIgnoringCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // Comparing lowered bytes as unsigned puts bytes from 0x80 up after all ASCII, so "abc"
        // sorts before "ABD".
        return static_cast<unsigned char>(AsciiLower(x)) < static_cast<unsigned char>(AsciiLower(y));
    });
}

std::optional<std::int64_t> ParseInteger64(std::string_view s) {
    // The copy supplies the terminator that strtoll needs. strtoll itself skips leading whitespace
    // and takes one sign.
    const std::string text(s);
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(start, &end, 10);
    // At least one digit, all of the text, and in range.
    bool digits = false;
    // Empty text leaves end at start with *end == '\0', so the digit test is what refuses it.
    // "12abc" is refused by *end.
    for (const char* p = start; p != end; ++p) digits |= *p >= '0' && *p <= '9';
    if (!digits || *end != '\0' || errno != 0) return std::nullopt;
    return static_cast<std::int64_t>(v);
}

std::optional<std::int32_t> ParseInteger(std::string_view s) {
    // Values that fit in int64 but not in int32 give nothing rather than being truncated.
    const std::optional<std::int64_t> v = ParseInteger64(s);
    if (!v || *v < INT32_MIN || *v > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(*v);
}

std::optional<double> ParseDecimal(std::string_view s) {
    const std::string t = TrimWhitespace(s);
    const char* begin = t.data();
    const char* end = t.data() + t.size();
    // from_chars takes a '-' but not a '+'; a second sign stays refused.
    if (begin != end && *begin == '+' && end - begin > 1 && begin[1] != '-' && begin[1] != '+') ++begin;
    double value = 0;
    const auto [stop, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    // begin == end refuses text that was empty or all whitespace.
    if (begin == end || ec != std::errc() || stop != end) return std::nullopt;
    return value;
}

std::optional<std::int32_t> ParseDecimalOrDollarHex(std::string_view s) {
    // "$1F" gives 31. "0x1F" and " 5" give nothing here.
    return ParseBySyntax(s, {.leadingSpaces = false, .zeroX = false, .hexBits = false});
}

std::optional<std::int32_t> ParseDecimalOrHexBits(std::string_view s) {
    // This form also accepts "0x1F", leading spaces, and hexadecimal that wraps to negative.
    return ParseBySyntax(s, {.leadingSpaces = true, .zeroX = true, .hexBits = true});
}

}  // namespace platform
