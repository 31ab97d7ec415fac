/*
 * Converts registry key trees to and from REGEDIT4 text, and defines the case-insensitive order of
 * names. PrintRegedit4 walks a RegKeyNode tree depth first, writing a bracketed header for each
 * key and then one CR LF line for each of its values. ParseRegedit4 receives logical lines from
 * forEachLogicalLine, checks the REGEDIT4 header, and builds key paths below the root node. It
 * passes value lines to Parser, which throws ERegistryFileError tagged with the line number on any
 * malformed input. Limits on key depth, name length and the size the keys would take when saved
 * again bound what a file can make the store hold.
 */
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "platform/core/runtime/Codepage.h"
#include "platform/core/runtime/Format.h"
#include "platform/core/runtime/Text.h"
#include "platform/windows/registry/RegistryStore.h"

namespace platform {

namespace {

std::string quote(const std::string& s) {
    std::string r = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"') r += '\\';
        r += c;
    }
    return r + "\"";
}

// Any byte below 0x20, such as a line break, pushes a string into hex form, since a quoted line
// could not hold it.
bool hasControl(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20) return true;
    return false;
}

std::string hexBytes(const std::string& bytes) {
    std::string r;
    char buf[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The buffer of 4 holds two hex digits and the NUL.
        std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned char>(bytes[i]));
        if (i) r += ',';
        r += buf;
    }
    return r;
}

std::string valueLine(const RegValue& v) {
    // An empty name is the key's default value, written as @.
    std::string line = v.name.empty() ? "@" : quote(v.name);
    line += '=';
    if (v.type == REG_SZ_T && !hasControl(v.data)) return line + quote(v.data);
    if (v.type == REG_DWORD_T) {
        char buf[16];
        // Always eight digits, so 255 becomes dword:000000ff.
        std::snprintf(buf, sizeof buf, "%08x", v.dword);
        return line + "dword:" + buf;
    }
    std::string bytes = v.data;
    // Texts in hex form carry their terminating NUL, as the system stores them.
    if (v.type == REG_SZ_T || v.type == REG_EXPAND_SZ_T) bytes += '\0';
    if (v.type == REG_BINARY_T) return line + "hex:" + hexBytes(bytes);
    // Any other type keeps its number inside the hex(n): prefix, so the parser can restore it.
    return line + "hex(" + std::to_string(v.type) + "):" + hexBytes(bytes);
}

void printKey(const RegKeyNode& node, const std::string& path, bool isRoot, std::string& out) {
    // The root key gets a header only when it holds values, but every subkey gets one even when
    // empty, so empty keys survive a save and load.
    if (!isRoot || !node.values.empty()) {
        out += "[" + path + "]\r\n";
        for (const auto& [name, v] : node.values) out += valueLine(v) + "\r\n";
        out += "\r\n";
    }
    // Children are visited in the map's order, and their paths are built from each child's stored
    // name.
    for (const auto& [name, child] : node.subkeys) printKey(*child, path + "\\" + child->name, false, out);
}

struct Parser {
    const std::string& rootName;
    int lineNo = 0;

    [[noreturn]] void fail(const std::string& why) const {
        throw ERegistryFileError(Format("line %d: %s", {lineNo, why}));
    }

    // A quoted text starting at s[i]; i ends after the closing quote.
    std::string quoted(const std::string& s, size_t& i) const {
        if (i >= s.size() || s[i] != '"') fail("a quoted text was expected");
        std::string r;
        for (++i; i < s.size(); ++i) {
            char c = s[i];
            // A backslash takes the next character literally, whatever it is. A backslash as the
            // last character is kept as text, and the loop then ends with the "not closed"
            // failure.
            if (c == '\\' && i + 1 < s.size()) {
                r += s[++i];
            } else if (c == '"') {
                ++i;
                return r;
            } else {
                r += c;
            }
        }
        // Reached only when the text runs out before a closing quote.
        fail("a quoted text is not closed");
    }

    std::string hexList(const std::string& s) const {
        std::string bytes;
        size_t i = 0;
        while (i < s.size()) {
            while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
            if (i >= s.size()) break;
            unsigned v = 0;
            int digits = 0;
            // At most two digits make one byte, so "0a, ff" gives 0x0a and 0xff, while "abc" reads
            // 0xab and then fails for want of a comma.
            while (i < s.size() && std::isxdigit(static_cast<unsigned char>(s[i])) && digits < 2) {
                char c = AsciiUpper(s[i]);
                v = v * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : c - 'A' + 10);
                ++i;
                ++digits;
            }
            if (digits == 0) fail("a hexadecimal byte was expected");
            bytes += static_cast<char>(v);
            while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
            // A comma at the very end is accepted and adds no byte.
            if (i < s.size()) {
                if (s[i] != ',') fail("bytes are separated by commas");
                ++i;
            }
        }
        return bytes;
    }

    RegValue value(const std::string& line) const {
        RegValue v;
        size_t i = 0;
        // The caller has already checked that line[0] is '"' or '@', so the line is not empty.
        if (line[0] == '@') {
            i = 1;
        } else {
            v.name = quoted(line, i);
        }
        if (i >= line.size() || line[i] != '=') fail("'=' was expected after the value name");
        std::string data = line.substr(i + 1);
        if (!data.empty() && data[0] == '"') {
            size_t j = 0;
            v.type = REG_SZ_T;
            v.data = quoted(data, j);
            // Anything after the closing quote, even a blank, is rejected.
            if (j != data.size()) fail("text after the closing quote");
        } else if (data.compare(0, 6, "dword:") == 0) {
            std::string h = data.substr(6);
            // One to eight hex digits always fit in 32 bits, so stoul cannot overflow: dword:ff
            // gives 255.
            if (h.empty() || h.size() > 8) fail("a dword has up to 8 hexadecimal digits");
            for (char c : h)
                if (!std::isxdigit(static_cast<unsigned char>(c))) fail("a dword has up to 8 hexadecimal digits");
            v.type = REG_DWORD_T;
            v.dword = static_cast<std::uint32_t>(std::stoul(h, nullptr, 16));
        } else if (data.compare(0, 4, "hex:") == 0) {
            v.type = REG_BINARY_T;
            v.data = hexList(data.substr(4));
        } else if (data.compare(0, 4, "hex(") == 0) {
            size_t close = data.find("):");
            // A close at position 4 means an empty type, as in "hex():".
            if (close == std::string::npos || close == 4) fail("hex(type): was expected");
            std::string t = data.substr(4, close - 4);
            for (char c : t)
                if (!std::isxdigit(static_cast<unsigned char>(c))) fail("bad value type");
            // The eight-digit limit keeps stoul within 32 bits.
            if (t.size() > 8) fail("bad value type");
            v.type = static_cast<std::uint32_t>(std::stoul(t, nullptr, 16));
            v.data = hexList(data.substr(close + 2));
            // Drops one trailing NUL, undoing the one valueLine adds to string types in hex form.
            if ((v.type == REG_SZ_T || v.type == REG_EXPAND_SZ_T) && !v.data.empty() && v.data.back() == '\0')
                v.data.pop_back();
        } else {
            fail("unknown value data");
        }
        return v;
    }
};

// Hands each logical line of a file, with the number of the line it starts
// on, to take, one at a time: the lines are never all held at once, so a
// file of bare line ends costs no more than its own bytes. CR LF, LF or CR
// end a line; a hex value whose line ends with '\\' goes on on the next
// one, whose leading blanks are dropped. Each character is looked at a
// bounded number of times, however many lines a value takes.
template <typename Take>
void forEachLogicalLine(const std::string& text, Parser& p, Take take) {
    std::string cur;
    int no = 1, start = 1;
    bool cont = false;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = text.find_first_of("\r\n", i);
        if (end == std::string::npos) end = text.size();
        size_t from = i;
        // A continued line loses its leading blanks; the first line of a new logical line sets
        // start, which is the number used in error messages.
        if (cont)
            while (from < end && (text[from] == ' ' || text[from] == '\t')) ++from;
        else
            start = no;
        // Trailing blanks are trimmed only from the part just appended, so text kept from earlier
        // lines stays as it was.
        const size_t kept = cur.size();
        cur.append(text, from, end - from);
        while (cur.size() > kept && (cur.back() == ' ' || cur.back() == '\t')) cur.pop_back();
        // Only a hex value is continued (a quoted text never ends outside its quote with '\\');
        // whether it is one shows on its first line.
        if (!cur.empty() && cur.back() == '\\' && (cont || cur.find("=hex") != std::string::npos)) {
            cur.pop_back();
            cont = true;
        } else {
            take(start, cur);
            cur.clear();
            cont = false;
        }
        i = end;
        if (i < text.size()) {
            // CR LF counts as one line end, while a lone CR or LF each end a line.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            ++i;
            ++no;
        }
    }
    // A final line ending in '\\' is reported at the line where that value began.
    if (cont) {
        p.lineNo = start;
        p.fail("the file ends inside a continued value");
    }
}

}  // namespace

// Compares bytes after ASCII upper-casing and then by length: "abc" sorts before "ABD", and "ab"
// before "abc". Two names are equivalent when they differ only in ASCII case.
bool CaseLess::operator()(const std::string& a, const std::string& b) const {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char x = AsciiUpper(a[i]), y = AsciiUpper(b[i]);
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    return a.size() < b.size();
}

std::string PrintRegedit4(const RegKeyNode& rootNode, const std::string& rootName) {
    std::string out = "REGEDIT4\r\n\r\n";
    printKey(rootNode, rootName, true, out);
    return out;
}

std::unique_ptr<RegKeyNode> ParseRegedit4(const std::string& text, const std::string& rootName) {
    auto root = std::make_unique<RegKeyNode>();
    Parser p{rootName};
    RegKeyNode* current = nullptr;
    bool header = false;
    // What the key lines will take when saved: "[" path "]" CR LF, then a blank line.
    const std::size_t mostSaved = kMaxRegSaveGrowth * text.size() + kRegSaveGrowthAllowance;
    std::size_t saved = 0;
    forEachLogicalLine(text, p, [&](int no, std::string& line) {
        p.lineNo = no;
        size_t b = 0;
        while (b < line.size() && (line[b] == ' ' || line[b] == '\t')) ++b;
        line.erase(0, b);
        if (!header) {
            // Blank lines before the header are skipped.
            if (line.empty()) return;
            if (line != "REGEDIT4") p.fail("the file does not start with REGEDIT4");
            header = true;
            return;
        }
        if (line.empty() || line[0] == ';') return;
        if (line[0] == '[') {
            if (line.back() != ']') p.fail("a key line ends with ']'");
            std::string path = line.substr(1, line.size() - 2);
            std::string head = path.substr(0, path.find('\\'));
            // The first path component must equal rootName ignoring case, tested as neither name
            // being less than the other.
            if (!(CaseLess{}(head, rootName) == false && CaseLess{}(rootName, head) == false))
                p.fail("the key is not below " + rootName);
            current = root.get();
            // The walk starts at the first backslash after the root name. Empty parts from doubled
            // or trailing backslashes are skipped, so [HKEY_LOCAL_MACHINE\Software\\x\] reaches
            // Software and then x.
            size_t at = head.size();
            size_t depth = 0;
            size_t pathLength = rootName.size();
            while (at < path.size()) {
                size_t next = path.find('\\', at + 1);
                std::string part = path.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
                at = next == std::string::npos ? path.size() : next;
                if (part.empty()) continue;
                if (++depth > kMaxRegKeyDepth)
                    p.fail(Format("a key more than %d levels deep", {static_cast<int>(kMaxRegKeyDepth)}));
                if (WindowsTextLength(part) > kMaxRegKeyNameLength)
                    p.fail(Format("a key name longer than %d characters", {static_cast<int>(kMaxRegKeyNameLength)}));
                pathLength += 1 + part.size();
                auto it = current->subkeys.find(part);
                if (it == current->subkeys.end()) {
                    // Only keys that are new count towards the cap, so repeated headers for the
                    // same key cost nothing.
                    saved += pathLength + 6;
                    if (saved > mostSaved)
                        p.fail(Format("its keys would take over %d times the file's size when saved",
                                      {static_cast<int>(kMaxRegSaveGrowth)}));
                    auto node = std::make_unique<RegKeyNode>();
                    node->name = part;
                    it = current->subkeys.emplace(part, std::move(node)).first;
                }
                current = it->second.get();
            }
            return;
        }
        // current stays null until the first key header, so values cannot float above all keys.
        if (!current) p.fail("a value before the first key");
        if (line[0] != '"' && line[0] != '@') p.fail("a value line starts with a quoted name or @");
        RegValue v = p.value(line);
        // A later value with the same name overwrites an earlier one in the same key.
        current->values[v.name] = std::move(v);
    });
    if (!header) {
        // Empty text gives an empty tree, but text made only of blank lines fails for want of the
        // header.
        if (!text.empty()) p.fail("the file does not start with REGEDIT4");
    }
    return root;
}

}  // namespace platform
