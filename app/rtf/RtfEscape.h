#pragma once
// Text as the writer puts it into RTF: 7-bit bytes, characters of the
// font's code page as \'hh, every other character as \uN with a fallback
// for readers that do not know \u.
#include <string>

namespace rtf {

// Text escaped for RTF in a font of codePage. In text (inText) a tab is
// \tab and a line break \line; a font name (inText false) keeps a ';' from
// ending it and is written in its code page wherever that holds it.
std::string Escape(const std::string& utf8, int codePage, bool inText = true);

}  // namespace rtf
