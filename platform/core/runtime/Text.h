#pragma once
// The small text routines every subsystem shares, one per meaning. Text is
// bytes (UTF-8 or a single-byte code page); case mapping is ASCII only, so
// it never depends on the locale nor splits a multi-byte character.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Trims, each with its own idea of what is trimmed off both ends:
// spaces only (fixed-width table fields, SQL text, the translator's numbers);
std::string TrimSpaces(std::string_view s);
// spaces and tabs (the blanks of an INI line);
std::string TrimBlanks(std::string_view s);
// spaces, tabs, CR and LF (names and paths typed or read from files);
std::string TrimWhitespace(std::string_view s);
// every character up to the space, control characters included (the class
// library's Trim).
std::string TrimControls(std::string_view s);

// Whether s is empty or holds only spaces, tabs, CR and LF.
bool IsBlank(std::string_view s);

char AsciiUpper(char c);
char AsciiLower(char c);
std::string AsciiUpper(std::string_view s);
std::string AsciiLower(std::string_view s);
// Byte order of the ASCII-lowered texts (bytes compared unsigned): names
// sorted ignoring case.
bool LessIgnoringCase(std::string_view a, std::string_view b);

// A whole decimal integer as the C library reads one: leading white space,
// an optional sign, digits and nothing after them; nothing when the text is
// not one or the value does not fit.
std::optional<std::int64_t> ParseInteger64(std::string_view s);
std::optional<std::int32_t> ParseInteger(std::string_view s);

// A whole decimal number as the "C" locale writes one, whatever locale the
// program runs under (a user's may write decimal commas): blanks (spaces,
// tabs, CR, LF) around it, an optional sign, digits with an optional '.'
// fraction and exponent, or INF / NAN; nothing when the text is not one.
// Numbers stored as text and written in SQL.
std::optional<double> ParseDecimal(std::string_view s);

// A whole 32-bit integer as Pascal writes one: an optional sign, then
// decimal digits or '$' and hexadecimal digits, nothing before or after;
// nothing when the value does not fit 32 signed bits ("$80000000" does not).
// Numbers in HTML attributes and image maps.
std::optional<std::int32_t> ParseDecimalOrDollarHex(std::string_view s);
// The same with leading spaces skipped, "0x" as well as '$' before
// hexadecimal digits, and a hexadecimal number without a minus sign taken as
// 32 bits ("$FFFFFFFF" is -1). Numbers in translation files.
std::optional<std::int32_t> ParseDecimalOrHexBits(std::string_view s);

}  // namespace platform
