/*
 * Keeps the uninstall log in the machine registry. AddUninstallFile appends a path and an optional
 * stamp to the first "Files" subkey it can write. ReadUninstallLog and ReadUninstallFiles read the
 * entries back in number order, and RemoveUninstallLogEntry deletes one entry's values. A stamp is
 * plain text built from a file's size and last write time, and several stamps can share one value,
 * joined by '|'. Writers and readers share only the value names "Entries", "File<n>" and
 * "Stamp<n>", and appending always numbers past the stored count, even when lower numbers were
 * removed.
 */
#include "installer/registry/UninstallFiles.h"

#include <algorithm>
#include <optional>

#include "installer/registry/RegistryRoutines.h"
#include "platform/core/runtime/Count.h"
#include "platform/core/runtime/Text.h"
#include "platform/windows/registry/RegistryStore.h"
#include "platform/windows/sysroot/SystemRoot.h"

namespace installer {
namespace {

constexpr int kMachine = 4;  // HKEY_LOCAL_MACHINE

}  // namespace

// Returns an empty string when the size comes back negative or no write time comes back, so a
// missing file never matches a real stamp.
std::string FileStamp(const std::string& path) {
    const platform::WinFileSystem& files = platform::Files();
    const std::int64_t size = files.FileSize(path);
    const std::optional<platform::TDateTime> written = files.FileDateTime(path);
    if (size < 0 || !written) return {};
    return StampOf(size, platform::DateTimeToUnixMs(*written));
}

// Example: a 1024-byte file last written at 5000 ms gives "1024;5000".
std::string StampOf(std::int64_t size, std::int64_t writtenMs) {
    return std::to_string(size) + ";" + std::to_string(writtenMs);
}

// The separator goes only between stamps: {"a","b"} gives "a|b", a single stamp gives itself, and
// an empty list gives "".
std::string JoinStamps(const std::vector<std::string>& stamps) {
    std::string text;
    for (std::size_t i = 0; i < stamps.size(); ++i) text += (i ? "|" : "") + stamps[i];
    return text;
}

// Starts with one empty stamp, so "" splits to {""} and "a||b" splits to {"a","","b"}; this undoes
// JoinStamps, and ReadWritingNotes drops the empty pieces.
std::vector<std::string> SplitStamps(const std::string& text) {
    std::vector<std::string> stamps(1);
    for (char c : text) {
        if (c == '|')
            stamps.emplace_back();
        else
            stamps.back() += c;
    }
    return stamps;
}

bool AddUninstallFile(const std::string& uninstallKey, const std::string& path, const std::string& stamp) {
    // The entry count is read, then written: one step for other setups.
    platform::RegistryStore::UpdateLock update(platform::Registry(), platform::RegRoot::LocalMachine);
    // Subkey 0 is "Files", followed by "Files1", "Files2" and so on; a subkey whose count does not
    // parse is skipped and nothing is written to it.
    for (int i = 0; i < kUninstallFilesSubkeys; ++i) {
        const std::string key = uninstallKey + "\\Files" + (i == 0 ? std::string() : std::to_string(i));
        // A missing "Entries" reads as "0", so a fresh subkey gets File1.
        const std::optional<std::int32_t> count = platform::ParseCount(RegReadString(kMachine, key, "Entries", "0"));
        if (!count) continue;
        // Numbering follows the stored count, not the highest number present: with Entries 3 and
        // File2 removed, the next path becomes File4.
        const int n = *count + 1;
        try {
            RegWriteString(kMachine, key, "File" + std::to_string(n), path);
            if (!stamp.empty()) RegWriteString(kMachine, key, "Stamp" + std::to_string(n), stamp);
            // The count is written last, so if the path or stamp write fails the count stays
            // unchanged and the next append writes to the same number again.
            RegWriteString(kMachine, key, "Entries", std::to_string(n));
            return true;
        } catch (const platform::Exception&) {
            // This list cannot be written: try the next one.
        }
    }
    // Every one of the kUninstallFilesSubkeys subkeys either failed to write or had an unparsable
    // count.
    return false;
}

std::vector<std::pair<std::string, std::string>> ReadUninstallFiles(const std::string& uninstallKey) {
    // A leading backslash is stripped before the subkey names are built, so both forms of
    // uninstallKey read the same log.
    const std::string base = uninstallKey.rfind('\\', 0) == 0 ? uninstallKey.substr(1) : uninstallKey;
    std::vector<std::pair<std::string, std::string>> files;
    // Subkeys are read in the order AddUninstallFile tries them, so all of the first subkey's
    // entries come before any later subkey's.
    for (int i = 0; i < kUninstallFilesSubkeys; ++i)
        for (UninstallLogEntry& entry : ReadUninstallLog(base + "\\Files" + (i == 0 ? std::string() : std::to_string(i))))
            files.emplace_back(std::move(entry.path), std::move(entry.stamp));
    return files;
}

std::vector<UninstallLogEntry> ReadUninstallLog(const std::string& subkey) {
    platform::RegistryStore& registry = platform::Registry();
    constexpr platform::RegRoot machine = platform::RegRoot::LocalMachine;
    std::vector<UninstallLogEntry> entries;
    // A missing subkey reads as an empty log, not as an error.
    if (!registry.KeyExists(machine, subkey)) return entries;
    // A missing or unparsable "Entries" reads as 0, which lets no File value through.
    const std::int32_t count =
        platform::ParseCount(registry.ReadString(machine, subkey, "Entries").value_or("0")).value_or(0);
    // The numbers present, from the value names: a count far beyond them reads only them.
    std::vector<int> numbers;
    for (const std::string& name : registry.ValueNames(machine, subkey)) {
        // The "File" prefix is matched regardless of letter case; "File" alone, with no number, is
        // rejected.
        if (name.size() <= 4 || platform::AsciiUpper(name.substr(0, 4)) != "FILE") continue;
        const auto number = platform::ParseCount(name.substr(4));
        // The round-trip check rejects names such as "File01", so each number stands for one
        // spelling of the digits; example: with Entries 2 and File1, File3 and File02 present,
        // only 1 is kept.
        if (number && *number >= 1 && *number <= count && std::to_string(*number) == name.substr(4))
            numbers.push_back(*number);
    }
    // Names that differ only in case, such as "File1" and "FILE1", yield the same number twice;
    // sorting and removing duplicates reads it once.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    for (int n : numbers) {
        std::string path = registry.ReadString(machine, subkey, "File" + std::to_string(n)).value_or("");
        // An entry is skipped when its path is empty or its File value cannot be read as a string.
        if (path.empty()) continue;
        entries.push_back({subkey, n, std::move(path),
                           registry.ReadString(machine, subkey, "Stamp" + std::to_string(n)).value_or("")});
    }
    return entries;
}

bool RemoveUninstallLogEntry(const UninstallLogEntry& entry) {
    platform::RegistryStore& registry = platform::Registry();
    constexpr platform::RegRoot machine = platform::RegRoot::LocalMachine;
    // A value that does not exist counts as removed. Only a failed delete of an existing value
    // returns false, and a failure on File<n> leaves Stamp<n> in place.
    for (const std::string& name : {"File" + std::to_string(entry.number), "Stamp" + std::to_string(entry.number)})
        if (registry.GetValue(machine, entry.subkey, name) && !registry.DeleteValue(machine, entry.subkey, name))
            return false;
    return true;
}

}  // namespace installer
