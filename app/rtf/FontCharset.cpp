/*
 * Maps a font's RTF declarations to the code page its \'hh bytes are read with, and picks the
 * \fcharset written back for it. FontCodePage tries these in order: the Symbol font, the other
 * symbol faces (which take the document's page), \cpg, the charset table, and finally the
 * document's page. WrittenCharset tests whether a set's code page can encode the font's name. It
 * tries the set the font was read with first, then a fixed list of common sets.
 */
#include "app/rtf/FontCharset.h"

#include "platform/core/codepage/WindowsCodePage.h"
#include "platform/core/runtime/Text.h"

namespace rtf {

int CharsetCodePage(int charset) {
    switch (charset) {
        case 0: return kAnsiCodePage;  // Western, as Word reads it whatever \ansicpg says
        case 77: return 10000;         // the Mac sets
        case 78: return 10001;
        case 79: return 10003;
        case 80: return 10008;
        case 81: return 10002;
        case 83: return 10005;
        case 84: return 10004;
        case 85: return 10006;
        case 86: return 10081;
        case 87: return 10021;
        case 88: return 10029;
        case 89: return 10007;
        case 128: return 932;
        case 129: return 949;
        case 130: return 1361;
        case 134: return 936;
        case 136: return 950;
        case 161: return 1253;
        case 162: return 1254;
        case 163: return 1258;
        case 177: return 1255;
        case 178: return 1256;
        case 186: return 1257;
        case 204: return 1251;
        case 222: return 874;
        case 238: return 1250;
        case 254: return 437;
        case 255: return 437;
        // Unknown sets, and sets 1 and 2, give 0, so callers fall back to the document's code
        // page.
        default: return 0;
    }
}

bool IsSymbolFace(const std::string& name) {
    const std::string n = platform::AsciiLower(name);
    return n == "symbol" || n == "wingdings" || n == "wingdings 2" || n == "wingdings 3" || n == "webdings";
}

int FontCodePage(const std::string& name, int charset, int cpg, int documentCodePage) {
    // Checked before IsSymbolFace, since Symbol is a symbol face too but alone reads with
    // kSymbolCodePage.
    if (platform::AsciiLower(name) == "symbol") return kSymbolCodePage;
    if (IsSymbolFace(name)) return documentCodePage;
    if (cpg > 0) return cpg;
    const int fromCharset = CharsetCodePage(charset);
    return fromCharset ? fromCharset : documentCodePage;
}

int WrittenCharset(const std::string& name, int charset) {
    if (IsSymbolFace(name) || charset == kSymbolCharset) return kSymbolCharset;
    // A charset of -1 means none and sets with no code page give 0; both skip to the common list.
    if (charset >= 0 && CharsetCodePage(charset) && platform::EncodeCodePage(name, CharsetCodePage(charset)))
        return charset;
    // The first listed set whose code page holds the name wins, and 0 is tried first.
    static const int common[] = {0, 238, 204, 161, 162, 177, 178, 186, 163, 222, 128, 134, 136, 129};
    for (int c : common)
        if (platform::EncodeCodePage(name, CharsetCodePage(c))) return c;
    // When no listed code page holds the name, the read set is kept, or 0 when there was none.
    return charset >= 0 ? charset : 0;
}

}  // namespace rtf
