#include "app/rtf/RtfEscape.h"

#include <QString>
#include <cstdio>
#include <optional>

#include "app/rtf/FontCharset.h"
#include "platform/core/codepage/WindowsCodePage.h"
#include "platform/core/runtime/Codepage.h"

namespace rtf {

namespace {

// A character as the \'hh bytes of its code page; false when the page has
// none for it, or more than one byte where one must stand (a \u's fallback
// is one character).
bool AppendBytes(std::string& out, char32_t c, int codePage, bool oneByte) {
    std::string bytes;
    if (codePage == kAnsiCodePage) {
        unsigned char b = 0;
        if (!platform::CodePointToCp1252(c, b)) return false;
        bytes.assign(1, static_cast<char>(b));
    } else if (codePage == kSymbolCodePage) {
        return false;  // the Symbol font's bytes are other characters
    } else {
        std::optional<std::string> encoded = platform::EncodeCodePage(QString::fromUcs4(&c, 1).toStdString(), codePage);
        if (!encoded || encoded->empty() || (oneByte && encoded->size() != 1)) return false;
        bytes = std::move(*encoded);
    }
    for (unsigned char b : bytes) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\'%02x", b);
        out += buf;
    }
    return true;
}

}  // namespace

// Characters of code page 1252 in a 1252 font as \'hh; the rest (control
// characters too) as \uN with a fallback for readers that do not know \u:
// the character's byte in the font's code page, else '?', written \'3f as
// Word writes it (some readers take a plain '?' and the word after it as one).
std::string Escape(const std::string& utf8, int codePage, bool inText) {
    std::string out;
    out.reserve(utf8.size());
    // Decoded here, not by the toolkit, which drops a leading U+FEFF.
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = 0xFFFD;
        if (!platform::DecodeUtf8(utf8, i, c)) ++i;
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (inText && c == '\t') {
            out += "\\tab ";
        } else if (inText && (c == 0x2028 || c == '\n')) {
            out += "\\line ";
        } else if (c == ';' && !inText) {
            out += "\\'3b";  // ';' ends a font name
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (c >= 0x80 && (codePage == kAnsiCodePage || !inText) && AppendBytes(out, c, codePage, inText)) {
        } else {
            // UTF-16 units, a surrogate pair each with its own fallback.
            const bool pair = c > 0xFFFF;
            const char32_t units[2] = {pair ? 0xD800 + ((c - 0x10000) >> 10) : c, 0xDC00 + ((c - 0x10000) & 0x3FF)};
            for (int u = 0; u < (pair ? 2 : 1); ++u) {
                char buf[24];
                std::snprintf(buf, sizeof buf, "\\u%d", static_cast<int>(static_cast<short>(units[u])));
                out += buf;
                if (pair || c < 0x80 || !AppendBytes(out, c, codePage, true)) out += "\\'3f";
            }
        }
    }
    return out;
}

}  // namespace rtf
