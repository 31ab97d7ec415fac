#include "app/rtf/SymbolField.h"

#include <vector>

#include "app/rtf/FontCharset.h"
#include "app/rtf/SymbolFont.h"
#include "platform/core/codepage/WindowsCodePage.h"
#include "platform/core/runtime/Codepage.h"
#include "platform/core/runtime/Text.h"

namespace rtf {

namespace {

// The instruction's words: blank-separated, a quoted word one word without
// its quotes.
std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    size_t i = 0;
    // Only the first 16 words are read; anything after them is ignored.
    while (i < text.size() && words.size() < 16) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        if (i == text.size()) break;
        std::string word;
        if (text[i] == '"') {
            const size_t end = text.find('"', i + 1);
            // A quote with no closing quote takes the rest of the text, so `\f "Symbol` still
            // names the font "Symbol".
            word = text.substr(i + 1, (end == std::string_view::npos ? text.size() : end) - i - 1);
            i = end == std::string_view::npos ? text.size() : end + 1;
        } else {
            while (i < text.size() && text[i] != ' ' && text[i] != '\t') word += text[i++];
        }
        words.push_back(std::move(word));
    }
    return words;
}

// "177", "0xB1", "B1": a character's number, hexadecimal when it says so
// or holds hexadecimal digits; none past the Unicode range.
std::optional<unsigned> Number(std::string_view word) {
    bool hex = false;
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        word.remove_prefix(2);
        hex = true;
    }
    // At most eight digits are accepted, and eight hexadecimal digits fill 32 bits.
    if (word.empty() || word.size() > 8) return std::nullopt;
    unsigned value = 0;
    for (char c : word) {
        const char l = platform::AsciiLower(c);
        // A single letter from a to f makes the whole word hexadecimal, even without "0x": "10" is
        // ten, but "1A" is 26.
        if (l >= 'a' && l <= 'f') hex = true;
        else if (c < '0' || c > '9') return std::nullopt;
    }
    for (char c : word) {
        const char l = platform::AsciiLower(c);
        // For "0xB1", the prefix is dropped and the result is 11 * 16 + 1 = 177.
        value = value * (hex ? 16 : 10) + static_cast<unsigned>(l >= 'a' ? l - 'a' + 10 : l - '0');
    }
    // Zero is rejected, so "SYMBOL 0" gives no instruction at all.
    if (value == 0 || value > 0x10FFFF) return std::nullopt;
    return value;
}

}  // namespace

std::optional<SymbolInstruction> ParseSymbolInstruction(std::string_view instruction) {
    const std::vector<std::string> words = Words(instruction);
    // The keyword is matched in any case, and a number must follow it.
    if (words.size() < 2 || platform::AsciiUpper(words[0]) != "SYMBOL") return std::nullopt;
    const std::optional<unsigned> code = Number(words[1]);
    if (!code) return std::nullopt;
    SymbolInstruction s;
    s.code = *code;
    for (size_t i = 2; i < words.size(); ++i) {
        // Switches are matched in any case, and unknown words are skipped.
        const std::string flag = platform::AsciiLower(words[i]);
        // A \f or \s that is the last word has no value and is ignored.
        const bool hasValue = i + 1 < words.size();
        if (flag == "\\f" && hasValue) {
            s.font = words[++i];
        } else if (flag == "\\s" && hasValue) {
            const std::optional<int> points = platform::ParseInteger(words[++i]);
            // A size outside 1 to 1638, or one that is not a number, leaves points at 0.
            if (points && *points > 0 && *points <= 1638) s.points = *points;
        } else if (flag == "\\u") {
            s.encoding = SymbolInstruction::Encoding::Unicode;
        } else if (flag == "\\j") {
            s.encoding = SymbolInstruction::Encoding::ShiftJis;
        }
    }
    return s;
}

std::string SymbolText(const SymbolInstruction& symbol, int documentCodePage) {
    // Per the header, a font with no code page of its own falls back on documentCodePage.
    const int codePage = FontCodePage(symbol.font, -1, 0, documentCodePage);
    unsigned code = symbol.code;
    // The Symbol font's characters, also as Word writes them in Unicode's private area.
    if (codePage == kSymbolCodePage && code >= 0xF020 && code <= 0xF0FF) code -= 0xF000;
    std::string out;
    if (codePage == kSymbolCodePage && code <= 0xFF) {
        const char32_t c = SymbolFontCharacter(static_cast<unsigned char>(code));
        // A byte the table maps to U+FFFD yields the empty string.
        if (c != 0xFFFD) platform::AppendUtf8(out, c);
        return out;
    }
    switch (symbol.encoding) {
        case SymbolInstruction::Encoding::Unicode: break;
        case SymbolInstruction::Encoding::ShiftJis:
            if (code <= 0xFFFF) {
                std::string bytes;
                // Numbers above 0xFF are written as two bytes, high byte first: 0x82A0 becomes
                // 0x82, 0xA0.
                if (code > 0xFF) bytes += static_cast<char>(code >> 8);
                bytes += static_cast<char>(code & 0xFF);
                return platform::DecodeCodePage(bytes, 932).utf8;
            }
            break;
        case SymbolInstruction::Encoding::Font:
            // Not the Symbol font's page: its bytes returned above.
            if (code >= 0x20 && code <= 0xFF)
                return platform::DecodeCodePage(std::string(1, static_cast<char>(code)), codePage).utf8;
            break;
    }
    // Unicode, and numbers no single byte holds.
    if (code >= 0x20 && (code < 0xD800 || code > 0xDFFF)) platform::AppendUtf8(out, code);
    return out;
}

}  // namespace rtf
