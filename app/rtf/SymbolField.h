#pragma once
// SYMBOL fields: Word's Insert Symbol writes one character as a field whose
// instruction names it ("SYMBOL 177 \f "Symbol" \s 12"), its result often
// empty (Word 97, Mac Word). The character is a number, decimal or
// hexadecimal ("0xB1"), of the font's code page, or of Unicode with \u, or
// of Shift-JIS with \j; \f names the font, \s its size in points.
#include <optional>
#include <string>
#include <string_view>

namespace rtf {

struct SymbolInstruction {
    enum class Encoding { Font, Unicode, ShiftJis };
    unsigned code = 0;
    Encoding encoding = Encoding::Font;
    std::string font;  // "" when none is named
    int points = 0;    // 0 when none is given
};

// The instruction of a SYMBOL field; none for another field or a SYMBOL
// field without a character.
std::optional<SymbolInstruction> ParseSymbolInstruction(std::string_view instruction);

// The character the field shows, as UTF-8 ("" none): a Symbol font's byte as
// the Unicode character it shows, another font's byte in that font's code
// page (documentCodePage for a font of no code page of its own).
std::string SymbolText(const SymbolInstruction& symbol, int documentCodePage);

}  // namespace rtf
