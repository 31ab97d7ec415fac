#pragma once
// Text in a Windows code page given by its number (RTF's \ansicpg and \cpg,
// a font's character set, a translation file's language): through the
// toolkit's converters, else the C library's (iconv), under the names each
// knows the page by. The one rule for a page no converter knows: its bytes
// read as Windows-1252, the page of the Western Windows most legacy files
// come from, and the result says so, so a reader can report the page.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// True when some converter reads and writes the code page.
bool KnowsCodePage(int codePage);

struct CodePageText {
    std::string utf8;
    bool pageKnown = true;  // false: the bytes were read as Windows-1252
};

// Bytes of the code page as UTF-8; an unknown page as Windows-1252 (see
// above). Bytes the page leaves undefined become U+FFFD.
CodePageText DecodeCodePage(std::string_view bytes, int codePage);

// A whole legacy file's bytes as UTF-8: by its BOM (dropped), else as UTF-8
// when the bytes are valid UTF-8, else in the code page as DecodeCodePage
// reads it. Files known to be Windows-1252 need only runtime/LegacyText.h.
std::string DecodeLegacyText(const std::string& bytes, int codePage);

// UTF-8 text as bytes of the code page; nothing when the page is unknown or
// a character has no byte sequence there.
std::optional<std::string> EncodeCodePage(const std::string& utf8, int codePage);

}  // namespace platform
