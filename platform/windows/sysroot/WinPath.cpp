/*
 * Parses Windows path text into a drive letter, or a server and share, plus a list of name
 * components, applying the Windows rules for ".", "..", trailing dots and blanks and relative
 * forms, and prints it back in one canonical form. ParseWinPath resolves relative paths against a
 * current directory, itself parsed against "C:\". The other helpers split names at "\", "/" and
 * ":" without parsing, as file-name routines do, and classify single names as device names or
 * valid file names.
 */
#include "platform/windows/sysroot/WinPath.h"
#include "platform/core/runtime/Text.h"

namespace platform {

namespace {
bool isSep(char c) { return c == '\\' || c == '/'; }
// ':' counts here so the name part of "C:x" is "x".
bool isDelim(char c) { return c == '\\' || c == '/' || c == ':'; }

// Runs of separators yield no empty parts: "a\\/b/" gives "a" and "b".
std::vector<std::string> split(const std::string& s, size_t from) {
    std::vector<std::string> parts;
    std::string cur;
    for (size_t i = from; i < s.size(); ++i) {
        if (isSep(s[i])) {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += s[i];
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}

// Characters Windows never allows in a file or directory name.
bool validComponent(const std::string& c) {
    for (unsigned char ch : c)
        if (ch < 0x20 || ch == '<' || ch == '>' || ch == ':' || ch == '"' || ch == '|' || ch == '?' || ch == '*')
            return false;
    return true;
}

// Fails only on a forbidden character; ".." at the root is dropped, so "C:\..\a" is "C:\a".
bool apply(std::vector<std::string>& comps, const std::vector<std::string>& parts) {
    for (const auto& p : parts) {
        if (!validComponent(p)) return false;
        // Windows drops trailing dots and blanks of a component ("a." is "a"),
        // which also makes "..." and ". ." mean the same as ".".
        std::string q = p;
        while (!q.empty() && (q.back() == '.' || q.back() == ' ') && q != "." && q != "..") q.pop_back();
        // A part trimmed to nothing, such as " .", is skipped like ".".
        if (q.empty() || q == ".") continue;
        if (q == "..") {
            if (!comps.empty()) comps.pop_back();
            continue;
        }
        comps.push_back(q);
    }
    return true;
}
}  // namespace

// drive 0 marks a server path, printed "\\srv\share" with no trailing separator; a drive letter is
// stored lower-case and printed upper, with a backslash only for its bare root: "C:\" but "C:\A".
std::string WinPath::Text() const {
    std::string s;
    if (drive == 0) {
        s = "\\\\" + server + "\\" + share;
        for (const auto& c : components) s += "\\" + c;
        return s;
    }
    s = std::string(1, static_cast<char>(drive - 'a' + 'A')) + ":";
    if (components.empty()) return s + "\\";
    for (const auto& c : components) s += "\\" + c;
    return s;
}

bool ParseWinPath(const std::string& path, const std::string& currentDir, WinPath& out) {
    // An embedded NUL would cut the name short on the host, so such text is refused.
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    out = WinPath{};
    // Both server and share must be present and real names: "\\srv" alone or "\\srv\.." fails.
    if (path.size() >= 2 && isSep(path[0]) && isSep(path[1])) {
        std::vector<std::string> parts = split(path, 2);
        if (parts.size() < 2 || parts[0] == "." || parts[0] == ".." || parts[1] == "." || parts[1] == "..")
            return false;
        out.drive = 0;
        out.server = parts[0];
        out.share = parts[1];
        return validComponent(out.server) && validComponent(out.share) &&
               apply(out.components, std::vector<std::string>(parts.begin() + 2, parts.end()));
    }
    WinPath cur;
    // The currentDir != path test ends the recursion, since parsing "C:\" against itself does not
    // parse again.
    bool haveCur = !currentDir.empty() && currentDir != path && ParseWinPath(currentDir, "C:\\", cur);
    if (!haveCur) cur = WinPath{};
    size_t at = 0;
    // "D:\x" is absolute; "D:x" with current "D:\a" gives "D:\a\x", but with a current directory
    // on another drive it gives "D:\x", as only one current directory is known.
    if (path.size() >= 2 && path[1] == ':') {
        char d = AsciiLower(path[0]);
        if (d < 'a' || d > 'z') return false;
        at = 2;
        if (at < path.size() && isSep(path[at])) {
            out.drive = d;  // "X:\a": absolute on X:
        } else if (cur.drive == d) {
            out = cur;      // "X:a": relative to the current directory when it is on X:
        } else {
            out.drive = d;
        }
    } else if (isSep(path[0])) {
        out.drive = cur.drive;  // "\a": the root of the current drive or share
        out.server = cur.server;
        out.share = cur.share;
    } else {
        // A plain relative path extends the current directory: "a\b" under "C:\w" gives
        // "C:\w\a\b".
        out = cur;
    }
    // Splitting starts after "X:", so its colon is not taken as a component; a ':' anywhere else
    // fails validComponent.
    return apply(out.components, split(path, at));
}

std::vector<std::string> PathElements(const std::string& path) { return split(path, 0); }

// True when any element is only dots and blanks, e.g. "a\..\b" or "a\. \b".
bool HasDotElements(const std::string& path) {
    for (const std::string& element : split(path, 0))
        if (element.find_first_not_of(". ") == std::string::npos) return true;
    return false;
}

// "con.txt" and "COM1 " count as devices; "COM0" and "COM10" do not.
bool IsDeviceName(const std::string& name) {
    // The part before the first dot, less trailing blanks, is what Windows compares.
    std::string base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    for (char& c : base) c = AsciiUpper(c);
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
    return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) && base[3] >= '1' &&
           base[3] <= '9';
}

// True only when the name comes through parsing unchanged as one component, so "a.", ".." and
// names with forbidden characters fail, as do device names.
bool IsWinFileName(const std::string& name) {
    WinPath parsed;
    return name.find_first_of("\\/") == std::string::npos && ParseWinPath("C:\\" + name, "C:\\", parsed) &&
           parsed.components.size() == 1 && parsed.components[0] == name && !IsDeviceName(name);
}

// Keeps everything up to the last "\", "/" or ":": "C:\a\b.txt" gives "C:\a\", "C:x" gives "C:".
std::string ExtractFilePath(const std::string& name) {
    size_t i = name.size();
    while (i > 0 && !isDelim(name[i - 1])) --i;
    return name.substr(0, i);
}

std::string ExtractFileDir(const std::string& name) {
    std::string p = ExtractFilePath(name);
    // The trailing separator goes unless it ends a root: "C:\a\b.txt" gives "C:\a", but "C:\b.txt"
    // keeps "C:\".
    if (p.size() > 1 && isSep(p.back()) && !isDelim(p[p.size() - 2])) p.pop_back();
    return p;
}

std::string ExtractFileName(const std::string& name) { return name.substr(ExtractFilePath(name).size()); }

std::string ExtractFileExt(const std::string& name) {
    // Scanning stops at a delimiter, so a dot in a folder name is no extension: "a.d\b" gives "",
    // while "x.tar.gz" gives ".gz".
    for (size_t i = name.size(); i > 0; --i) {
        char c = name[i - 1];
        if (c == '.') return name.substr(i - 1);
        if (isDelim(c)) break;
    }
    return "";
}

std::string ChangeFileExt(const std::string& name, const std::string& ext) {
    // "a.txt" with ".bak" gives "a.bak"; a name with no extension gets ext appended.
    return name.substr(0, name.size() - ExtractFileExt(name).size()) + ext;
}

}  // namespace platform
