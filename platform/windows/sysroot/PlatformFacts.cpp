/*
 * Reads and writes the simulated system's facts through one IniFile opened at construction on the
 * file under root. Each query reads its key with a sentinel default so that an absent key is told
 * apart from an empty one: absent gives the built-in default, present but unusable makes the query
 * fail. Paths read or written are first parsed as Windows paths against "C:\" so that different
 * spellings of one path are stored and compared alike.
 */
#include "platform/windows/sysroot/PlatformFacts.h"

#include <cstdlib>

#include "platform/core/runtime/PathCase.h"
#include "platform/core/runtime/Text.h"
#include "platform/windows/sysroot/WinPath.h"

namespace platform {

namespace {
constexpr const char* kSection = "Windows";
constexpr const char* kMissing = "\x01";  // a default no file can hold

// Returns the canonical text when path parses, e.g. "c:/windows/./x.dll" gives "C:\windows\x.dll";
// otherwise the text as given, so an unparsable name is still stored and compared.
std::string normalised(const std::string& path) {
    WinPath wp;
    return ParseWinPath(path, "C:\\", wp) ? wp.Text() : path;
}
}  // namespace

// file_ is built from root_, which is declared before it and so already holds the moved path.
PlatformFacts::PlatformFacts(std::filesystem::path root) : root_(std::move(root)), file_(root_ / kFileName) {}

std::optional<WindowsVersionInfo> PlatformFacts::Version() const {
    const IniFile& ini = file_;
    WindowsVersionInfo v;
    // An absent key leaves the default in v; a value that is no integer or lies outside
    // 0..0x7FFFFFFF fails the whole query, e.g. BuildNumber=-1 gives nothing.
    auto field = [&](const char* key, int& into) {
        std::string s = ini.ReadString(kSection, key, kMissing);
        if (s == kMissing) return true;
        auto n = ParseInteger64(s);
        if (!n || *n < 0 || *n > 0x7FFFFFFF) return false;
        into = static_cast<int>(*n);
        return true;
    };
    // Evaluation stops at the first field that fails.
    if (!field("PlatformId", v.platformId) || !field("MajorVersion", v.majorVersion) ||
        !field("MinorVersion", v.minorVersion) || !field("BuildNumber", v.buildNumber))
        return std::nullopt;
    return v;
}

// Absent gives fallback and present but empty gives ""; any other value is parsed against "C:\",
// so "WIN" becomes "C:\WIN" and an unparsable value gives "".
std::string PlatformFacts::directory(const char* key, const char* fallback) const {
    std::string s = file_.ReadString(kSection, key, kMissing);
    if (s == kMissing) return fallback;
    if (s.empty()) return "";
    WinPath wp;
    return ParseWinPath(s, "C:\\", wp) ? wp.Text() : "";
}

std::string PlatformFacts::WindowsDir() const { return directory("WindowsDir", "C:\\WINDOWS"); }
std::string PlatformFacts::SystemDir() const { return directory("SystemDir", "C:\\WINDOWS\\SYSTEM32"); }
std::string PlatformFacts::TempDir() const { return directory("TempDir", "C:\\WINDOWS\\TEMP"); }

// Both sides are normalised first, so spellings that differ in separators or "." steps still
// match; the whole section is read again on every call.
bool PlatformFacts::IsInUse(const std::string& fullWinPath) const {
    const std::string want = normalised(fullWinPath);
    for (const std::string& listed : InUseFiles())
        if (SameNameIgnoringCase(listed, want)) return true;
    return false;
}

// Each entry is split at its first '='; the value "0" means not in use and is skipped, any other
// value counts.
std::vector<std::string> PlatformFacts::InUseFiles() const {
    std::vector<std::string> out;
    for (const auto& kv : file_.ReadSectionValues("InUse")) {
        size_t eq = kv.find('=');
        if (kv.substr(eq + 1) == "0") continue;
        out.push_back(normalised(kv.substr(0, eq)));
    }
    return out;
}

// Clearing deletes the key rather than writing "0", though a "0" set by hand is read the same way.
void PlatformFacts::SetInUse(const std::string& fullWinPath, bool inUse) {
    IniFile& ini = file_;
    if (inUse)
        ini.WriteString("InUse", normalised(fullWinPath), "1");
    else
        ini.DeleteKey("InUse", normalised(fullWinPath));
}

// The letter is upper-cased, so 'a' reads key "A"; a negative or non-numeric value gives nothing.
std::optional<std::int64_t> PlatformFacts::DriveCapacity(char drive) const {
    const char d = AsciiUpper(drive);
    auto n = ParseInteger64(file_.ReadString("Drives", std::string(1, d), ""));
    if (!n || *n < 0) return std::nullopt;
    return *n;
}

// An error from exists counts as no file. The folder values come from this object's own queries,
// which give their fallbacks while the keys are absent.
void PlatformFacts::WriteDefaultsIfMissing() const {
    std::error_code ec;
    if (std::filesystem::exists(FileName(), ec)) return;
    IniFile ini(FileName());
    WindowsVersionInfo v;
    ini.WriteInteger(kSection, "PlatformId", v.platformId);
    ini.WriteInteger(kSection, "MajorVersion", v.majorVersion);
    ini.WriteInteger(kSection, "MinorVersion", v.minorVersion);
    ini.WriteInteger(kSection, "BuildNumber", v.buildNumber);
    ini.WriteString(kSection, "WindowsDir", WindowsDir());
    ini.WriteString(kSection, "SystemDir", SystemDir());
    ini.WriteString(kSection, "TempDir", TempDir());
}

}  // namespace platform
