#pragma once
// The Symbol font's characters: RTF files write Greek letters and
// mathematical signs as plain bytes in that font ("W" shows as an omega).
#include <string>
#include <string_view>

namespace rtf {

// The Unicode character the Symbol font shows for a byte; U+FFFD where the
// font has none. Bytes below 0x20 are not characters.
char32_t SymbolFontCharacter(unsigned char byte);

// Bytes of the Symbol font as UTF-8, each its character (U+FFFD for none).
std::string SymbolFontText(std::string_view bytes);

// A character written in a symbol face as the character the face draws:
// the Symbol font's (a byte, or as Word writes it in Unicode's private area
// from U+F020) by its table, the bullet shapes of Wingdings; any other
// character or face as it is.
char32_t SymbolFaceCharacter(const std::string& face, char32_t c);

}  // namespace rtf
