/*
 * Converts text between UTF-8 and Windows-1252 and measures UTF-8 text in UTF-16 code units. Every
 * UTF-8 reader here goes through DecodeUtf8, and every UTF-8 writer goes through AppendUtf8. Both
 * directions use the kHigh table for bytes 0x80..0x9F. The lossy pair turns what cannot map into
 * '?' or U+FFFD. The Exact pair carries undefined bytes through as the C1 code point of the same
 * value, so a round trip returns the input bytes. Malformed UTF-8 is skipped one byte at a time by
 * the lossy and length functions, but makes Utf8ToCp1252Exact return nothing.
 */
#include "platform/core/runtime/Codepage.h"

#include <cstdint>

namespace platform {

namespace {
// 0x80..0x9F of Windows-1252; 0 where the code page has no character.
constexpr char32_t kHigh[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

}  // namespace

// The caller must pass i < s.size(); s[i] is read before any bounds test.
bool DecodeUtf8(const std::string& s, size_t& i, char32_t& out) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits give the length: 110 gives 2, 1110 gives 3 and 11110 gives 4. A
    // stray continuation byte or a lead byte of 0xF8 or above gives 0.
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    // A sequence cut short by the end of s is refused before any byte past the end is read.
    if (len == 0 || i + len > s.size()) return false;
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < len; ++k) {
        auto n = static_cast<unsigned char>(s[i + k]);
        if ((n & 0xC0) != 0x80) return false;
        c = (c << 6) | (n & 0x3F);
    }
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    // This rejects overlong forms, values past U+10FFFF and surrogates. For example, C0 AF
    // assembles to 0x2F, which is below kMin[2] = 0x80, so it fails.
    if (c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    // i and out are written only on success, so a caller that skips a bad byte moves exactly one.
    i += len;
    out = c;
    return true;
}

bool IsValidUtf8(const std::string& bytes) {
    size_t i = 0;
    char32_t c;
    while (i < bytes.size())
        if (!DecodeUtf8(bytes, i, c)) return false;
    return true;
}

std::size_t WindowsTextLength(const std::string& utf8) {
    std::size_t units = 0;
    size_t i = 0;
    char32_t c;
    while (i < utf8.size()) {
        if (!DecodeUtf8(utf8, i, c)) {
            ++i;
            // Setting c to 0 makes the bad byte count as one unit below.
            c = 0;
        }
        // A character such as U+1F600 needs a surrogate pair, so it adds 2.
        units += c > 0xFFFF ? 2 : 1;
    }
    return units;
}

bool HasNonAscii(const std::string& bytes) {
    for (unsigned char b : bytes)
        if (b >= 0x80) return true;
    return false;
}

bool CodePointToCp1252(char32_t c, unsigned char& byte) {
    // ASCII and 0xA0..0xFF have the same value as bytes. Everything else must be found in the
    // table.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        byte = static_cast<unsigned char>(c);
        return true;
    }
    for (int k = 0; k < 32; ++k)
        if (kHigh[k] != 0 && kHigh[k] == c) {
            // The byte is 0x80 plus the table index; for example, U+20AC at index 0 gives 0x80.
            byte = static_cast<unsigned char>(0x80 + k);
            return true;
        }
    return false;
}

std::string Utf8ToCp1252(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t c;
        if (!DecodeUtf8(utf8, i, c)) {
            out += '?';
            ++i;
            continue;
        }
        unsigned char b;
        out += CodePointToCp1252(c, b) ? static_cast<char>(b) : '?';
    }
    return out;
}

std::string Cp1252ToUtf8(const std::string& bytes) {
    std::string out;
    // Bytes from 0x80 up grow to two or three UTF-8 bytes, so a quarter more is reserved.
    out.reserve(bytes.size() + bytes.size() / 4);
    for (unsigned char b : bytes) {
        char32_t c = b;
        // Bytes the table leaves at 0 become U+FFFD rather than a character the text never held.
        if (b >= 0x80 && b < 0xA0) c = kHigh[b - 0x80] ? kHigh[b - 0x80] : 0xFFFD;
        AppendUtf8(out, c);
    }
    return out;
}

namespace {
bool UndefinedInCp1252(char32_t c) { return c >= 0x80 && c < 0xA0 && kHigh[c - 0x80] == 0; }
}  // namespace

std::string Cp1252ToUtf8Exact(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    // An undefined byte passes through as the code point of the same value; 0x81 is written as C2
    // 81.
    for (unsigned char b : bytes) AppendUtf8(out, b >= 0x80 && b < 0xA0 && kHigh[b - 0x80] ? kHigh[b - 0x80] : b);
    return out;
}

std::optional<std::string> Utf8ToCp1252Exact(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t c;
        unsigned char b;
        // Here malformed UTF-8 yields nothing instead of '?', since the result is written back.
        if (!DecodeUtf8(utf8, i, c)) return std::nullopt;
        // This is the inverse of Cp1252ToUtf8Exact: U+0081 returns to byte 0x81.
        if (UndefinedInCp1252(c)) b = static_cast<unsigned char>(c);
        else if (!CodePointToCp1252(c, b)) return std::nullopt;
        out += static_cast<char>(b);
    }
    return out;
}

// There is no range check, so c must be at most U+10FFFF. For example, U+20AC takes the three-byte
// branch: E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace platform
