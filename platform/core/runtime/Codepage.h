#pragma once
// Windows-1252 where text crosses into the HTML viewer or out of legacy
// files, and UTF-8. Characters outside the code page become '?' on the way
// in; bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// become U+FFFD on the way out, never a character the text did not hold.
#include <cstddef>
#include <optional>
#include <string>

namespace platform {

std::string Utf8ToCp1252(const std::string& utf8);
// The Windows-1252 byte of a Unicode character; false when the code page has none.
bool CodePointToCp1252(char32_t c, unsigned char& byte);
std::string Cp1252ToUtf8(const std::string& bytes);
// Windows-1252 as Windows converts it, both ways, so that stored bytes come
// back as they were: the five bytes the code page leaves undefined are the
// C1 controls of the same number (0x81 is U+0081) and back. For values that
// are written back; text that is only shown uses the two above.
std::string Cp1252ToUtf8Exact(const std::string& bytes);
// Nothing when a character has no byte there.
std::optional<std::string> Utf8ToCp1252Exact(const std::string& utf8);
bool IsValidUtf8(const std::string& bytes);
// The length of a text as Windows counts it, in UTF-16 code units: a
// character past U+FFFF counts two, and a byte that is not part of valid
// UTF-8 counts one.
std::size_t WindowsTextLength(const std::string& utf8);
// Decodes the UTF-8 sequence at i into out and moves i past it; false (i
// unchanged) for a malformed one.
bool DecodeUtf8(const std::string& s, size_t& i, char32_t& out);
// Appends the UTF-8 bytes of a Unicode character.
void AppendUtf8(std::string& out, char32_t c);
bool HasNonAscii(const std::string& bytes);

}  // namespace platform
