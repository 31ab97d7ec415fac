#include "installer/bde/leftovers/MergeLeftovers.h"

#include <algorithm>
#include <cctype>

#include "platform/core/runtime/PathCase.h"
#include "platform/core/runtime/Text.h"
#include "platform/windows/registry/RegistryStore.h"
#include "platform/windows/sysroot/SystemRoot.h"
#include "platform/windows/sysroot/WinPath.h"

namespace installer {
namespace {

constexpr platform::RegRoot kMachine = platform::RegRoot::LocalMachine;
constexpr const char* kEngineKey = "Software\\Borland\\Database Engine";
constexpr const char* kNote = "MergeTemplate";

std::string NoteKey(const std::string& uninstallKey) {
    return (uninstallKey.rfind('\\', 0) == 0 ? uninstallKey.substr(1) : uninstallKey) + "\\BDE";
}

// A full drive path without "." or ".." elements, or "".
std::string Usable(const std::string& path) {
    const std::string trimmed = platform::TrimControls(path);
    if (trimmed.size() < 4 || trimmed[1] != ':' || trimmed[2] != '\\' || platform::HasDotElements(trimmed)) return {};
    return trimmed;
}

// Whether name is one of bases followed by '.' and six random characters,
// as the install library names a file it is still writing: letters and
// digits of more than one kind, so that a word the user gave a copy
// ("backup", "BACKUP", "200301") is no such name.
bool IsUnfinishedCopy(const std::string& name, const std::vector<std::string>& bases) {
    if (name.size() < 8 || name[name.size() - 7] != '.') return false;
    bool lower = false, upper = false, digit = false;
    for (unsigned char c : name.substr(name.size() - 6)) {
        if (!std::isalnum(c)) return false;
        lower |= std::islower(c) != 0;
        upper |= std::isupper(c) != 0;
        digit |= std::isdigit(c) != 0;
    }
    if (lower + upper + digit < 2) return false;
    const std::string base = platform::AsciiUpper(name.substr(0, name.size() - 7));
    return std::find(bases.begin(), bases.end(), base) != bases.end();
}

}  // namespace

bool NoteMergeTemplate(const std::string& uninstallKey, const std::string& templatePath) {
    platform::RegistryStore& registry = platform::Registry();
    platform::RegistryStore::Batch batch(registry, kMachine);
    return registry.CreateKey(kMachine, NoteKey(uninstallKey)) &&
           registry.WriteString(kMachine, NoteKey(uninstallKey), kNote, templatePath) && batch.Commit();
}

bool ForgetMergeTemplate(const std::string& uninstallKey) {
    platform::RegistryStore& registry = platform::Registry();
    return !registry.GetValue(kMachine, NoteKey(uninstallKey), kNote) ||
           registry.DeleteValue(kMachine, NoteKey(uninstallKey), kNote);
}

std::vector<std::string> MergeLeftovers(const std::string& uninstallKey) {
    platform::RegistryStore& registry = platform::Registry();
    platform::WinFileSystem& files = platform::Files();
    const std::string noted = Usable(registry.ReadString(kMachine, NoteKey(uninstallKey), kNote).value_or(""));
    const std::string config = Usable(registry.ReadString(kMachine, kEngineKey, "CONFIGFILE01").value_or(""));
    std::vector<std::string> found;
    std::vector<std::string> bases{"IDAPI32.CFG", "IDAPI32.CNF"}, folders;
    for (const std::string& path : {noted, config}) {
        if (path.empty()) continue;
        bases.push_back(platform::AsciiUpper(platform::ExtractFileName(path)));
        const std::string folder = platform::ExtractFileDir(path);
        if (std::none_of(folders.begin(), folders.end(), [&](const std::string& f) { return platform::SameNameIgnoringCase(f, folder); }))
            folders.push_back(folder);
    }
    try {
        if (!noted.empty() && !platform::SameNameIgnoringCase(noted, config) && files.FileExists(noted))
            found.push_back(noted);
        for (const std::string& folder : folders) {
            if (!files.DirectoryExists(folder)) continue;
            for (const platform::DirEntry& entry : files.FindFiles(folder)) {
                const std::string path = folder + "\\" + entry.name;
                if (!entry.directory && IsUnfinishedCopy(entry.name, bases)) found.push_back(path);
            }
        }
    } catch (const std::exception&) {
        // A folder the file layer refuses holds nothing of the merge's.
    }
    return found;
}

std::vector<std::string> RemoveMergeLeftovers(const std::string& uninstallKey) {
    std::vector<std::string> removed;
    for (const std::string& path : MergeLeftovers(uninstallKey))
        if (platform::Files().DeleteFile(path)) removed.push_back(path);
    return removed;
}

}  // namespace installer
