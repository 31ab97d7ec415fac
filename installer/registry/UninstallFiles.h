#pragma once
// The uninstall log of installed files and shortcuts: below a product's
// uninstall key (HKEY_LOCAL_MACHINE), subkey "Files" holds "Entries" (a
// count) and "File1" .. "FileN" (full paths). When that subkey cannot be
// read or written, "Files1", "Files2", ... are tried in turn. Beside
// "File<n>" a file may have "Stamp<n>": what it was when the setup left it,
// so the uninstaller can tell it from a file the user changed since. Readers
// that know only "File<n>" and "Entries" read the log as before. An
// uninstall takes entries out as it counts their files off, so a log may
// miss numbers below its count; appending goes on after the count.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace installer {

// How many subkeys are tried before giving up.
inline constexpr int kUninstallFilesSubkeys = 100;

// The stamp of a file as it stands: "<size>;<last write, ms since 1970>";
// "" when it does not exist.
std::string FileStamp(const std::string& path);
// The stamp a file of that size and last write (ms since 1970) has.
std::string StampOf(std::int64_t size, std::int64_t writtenMs);
// The stamp of a file the setup found there and left alone: not the setup's to remove.
inline constexpr const char* kFoundStamp = "found";

// Several stamps of one file in one registry value, '|' between them.
std::string JoinStamps(const std::vector<std::string>& stamps);
std::vector<std::string> SplitStamps(const std::string& text);

// Appends the path (and its stamp, when not empty) to the first subkey that
// takes it; false when none did.
bool AddUninstallFile(const std::string& uninstallKey, const std::string& path, const std::string& stamp = {});

// The logged files (path, stamp) of every "Files" subkey, in log order; an
// "Entries" count beyond the values present reads no further than them.
std::vector<std::pair<std::string, std::string>> ReadUninstallFiles(const std::string& uninstallKey);

// One entry of one log subkey: its place ("File<number>") and what it says.
struct UninstallLogEntry {
    std::string subkey;  // below HKEY_LOCAL_MACHINE, without a leading ''
    int number = 0;
    std::string path;
    std::string stamp;
};

// The entries of one log subkey, by number: each "File<n>" present with n
// from 1 to its "Entries" count and a path that is not empty.
std::vector<UninstallLogEntry> ReadUninstallLog(const std::string& subkey);

// Takes an entry out of its log (its "File<n>" and "Stamp<n>"); false when
// the registry could not be written.
bool RemoveUninstallLogEntry(const UninstallLogEntry& entry);

}  // namespace installer
