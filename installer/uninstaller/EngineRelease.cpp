#include "installer/uninstaller/EngineRelease.h"

#include <cctype>

#include "installer/registry/RegistryRoutines.h"
#include "installer/registry/UninstallFiles.h"
#include "platform/core/runtime/Count.h"
#include "platform/core/runtime/Text.h"
#include "platform/windows/registry/RegistryStore.h"
#include "platform/windows/sysroot/SystemRoot.h"
#include "platform/windows/sysroot/WinPath.h"

namespace installer {
namespace {

constexpr platform::RegRoot kMachine = platform::RegRoot::LocalMachine;
constexpr const char* kEngine = "Software\\Borland\\Database Engine";
constexpr const char* kLocales = "Software\\Borland\\BLW32";

std::string RegisteredConfig() {
    const std::string path =
        platform::TrimControls(platform::Registry().ReadString(kMachine, kEngine, "CONFIGFILE01").value_or(""));
    return platform::IsBlank(path) || platform::HasDotElements(path) ? std::string() : path;
}

// The merged configuration file the engine was pointed at, when it is as the
// install left it.
std::optional<LeftFile> RemoveConfigFile(const std::string& path, const std::string& stamp,
                                         const platform::HeldFiles& running, UninstallResult& result,
                                         std::vector<std::string>& folders) {
    if (path.empty() || !platform::Files().FileExists(path)) return std::nullopt;
    if (stamp.empty() || FileStamp(path) != stamp) {
        result.kept.push_back({path, UninstallReason::ChangedSinceInstall});
        return std::nullopt;
    }
    folders.push_back(platform::ExtractFileDir(path));
    if (const auto why = RemoveFile(path, running)) {
        result.failed.push_back({path, *why});
        return LeftFile{path, stamp};
    }
    result.removed.push_back(path);
    return std::nullopt;
}

// Whether a name's last six characters are the random ones of a temporary
// file: letters and digits, of more than one kind, so that a word the user
// gave a copy ("backup", "BACKUP", "200301") is no such name.
bool RandomTail(const std::string& name) {
    if (name.size() < 6) return false;
    bool lower = false, upper = false, digit = false;
    for (unsigned char c : name.substr(name.size() - 6)) {
        if (!std::isalnum(c)) return false;
        lower |= std::islower(c) != 0;
        upper |= std::isupper(c) != 0;
        digit |= std::isdigit(c) != 0;
    }
    return lower + upper + digit > 1;
}

// The temporary files a merge writes beside the configuration before it
// renames one over it: "<name>.XXXXXX". A killed merge leaves them.
void RemoveMergeLeftovers(const std::string& config, const platform::HeldFiles& running, UninstallResult& result) {
    if (config.empty()) return;
    platform::WinFileSystem& files = platform::Files();
    const std::string folder = platform::ExtractFileDir(config);
    const std::string name = platform::ExtractFileName(config);
    for (const platform::DirEntry& entry : files.FindFiles(folder, name + ".??????")) {
        const std::string path = folder + "\\" + entry.name;
        if (!entry.directory && entry.name.size() == name.size() + 7 && RandomTail(entry.name) &&
            !RemoveFile(path, running))
            result.removed.push_back(path);
    }
}

bool DeleteIfThere(const char* key, const std::string& value) {
    platform::RegistryStore& registry = platform::Registry();
    return !registry.GetValue(kMachine, key, value) || registry.DeleteValue(kMachine, key, value);
}

}  // namespace

bool IsMergeTemplateCopy(const std::string& path) {
    const std::string config = RegisteredConfig();
    if (config.empty() || platform::AsciiUpper(platform::ExtractFileDir(path)) !=
                              platform::AsciiUpper(platform::ExtractFileDir(config)))
        return false;
    const std::string name = platform::AsciiUpper(platform::ExtractFileName(path));
    if (name == "IDAPI32.CNF") return true;
    if (name.rfind("IDAPINEW", 0) != 0 || name.size() < 12 || name.compare(name.size() - 4, 4, ".CNF") != 0) return false;
    const std::string number = name.substr(8, name.size() - 12);
    return number.empty() || (platform::ParseCount(number) && std::to_string(*platform::ParseCount(number)) == number);
}

std::optional<LeftFile> ReleaseDatabaseEngine(const std::string& uninstallKey, const platform::HeldFiles& running,
                                              UninstallResult& result, std::vector<std::string>& folders) {
    platform::RegistryStore& registry = platform::Registry();
    const std::string logKey = uninstallKey + "\\BDE";
    const auto installs = platform::ParseCount(registry.ReadString(kMachine, logKey, "Entries").value_or(""));
    if (!installs || *installs == 0) return std::nullopt;
    const std::string config = RegisteredConfig();
    const std::string stamp = registry.ReadString(kMachine, kEngine, "ConfigStamp").value_or("");
    bool last = false;
    {
        // The count, read then written, and the log key that says it is not yet counted off: one save.
        platform::RegistryStore::Batch batch(registry, kMachine);
        const auto uses = platform::ParseCount(registry.ReadString(kMachine, kEngine, "UseCount").value_or(""));
        bool written = registry.DeleteKey(kMachine, logKey);
        if (!uses) {
            result.kept.push_back({"", UninstallReason::EngineCountUnreadable});
        } else if (*uses > *installs) {
            written = written && registry.WriteString(kMachine, kEngine, "UseCount", std::to_string(*uses - *installs));
        } else {
            last = true;
            for (const char* value : {"DLLPATH", "CONFIGFILE01", "ConfigStamp", "RESOURCE", "SAVECONFIG", "UseCount"})
                written = written && DeleteIfThere(kEngine, value);
            for (const std::string& value : registry.ValueNames(kMachine, kLocales)) {
                const std::string upper = platform::AsciiUpper(value);
                if (upper == "BLAPIPATH" || upper.rfind("LOCALE_LIB", 0) == 0)
                    written = written && DeleteIfThere(kLocales, value);
            }
            for (const char* key : {kEngine, kLocales}) RegDeleteEmptyKeys(key, "Software");
        }
        if (!written || !batch.Commit()) {
            result.failed.push_back({"", UninstallReason::EngineCountNotLowered});
            return std::nullopt;
        }
    }
    RemoveMergeLeftovers(config, running, result);
    if (last) return RemoveConfigFile(config, stamp, running, result, folders);
    return std::nullopt;
}

}  // namespace installer
