#include "installer/uninstaller/EngineRelease.h"

#include "installer/bde/leftovers/MergeLeftovers.h"
#include "installer/registry/RegistryRoutines.h"
#include "installer/registry/WritingNotes.h"
#include "installer/verdict/SinceInstalled.h"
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
    if (stamp.empty() || ChangedSinceInstalled(path, {stamp}, std::nullopt) != SinceInstalled::AsLeft) {
        result.kept.push_back({path, UninstallReason::ChangedSinceInstall});
        return std::nullopt;
    }
    folders.push_back(platform::ExtractFileDir(path));
    if (const auto why = RemoveFile(path, running)) {
        result.failed.push_back({path, ReasonOf(*why)});
        return LeftFile{path, stamp};
    }
    result.removed.push_back(path);
    return std::nullopt;
}

bool DeleteIfThere(const char* key, const std::string& value) {
    platform::RegistryStore& registry = platform::Registry();
    return !registry.GetValue(kMachine, key, value) || registry.DeleteValue(kMachine, key, value);
}

}  // namespace

UninstallReason ReasonOf(NotRemoved why) {
    return why == NotRemoved::InUse ? UninstallReason::InUse : UninstallReason::NotRemoved;
}

std::optional<LeftFile> ReleaseDatabaseEngine(const std::string& uninstallKey, bool cameToEngine,
                                              const platform::HeldFiles& running, UninstallResult& result,
                                              std::vector<std::string>& folders) {
    platform::RegistryStore& registry = platform::Registry();
    const std::string logKey = uninstallKey + "\\BDE";
    const std::int32_t installs =
        platform::ParseCount(registry.ReadString(kMachine, logKey, "Entries").value_or("")).value_or(0);
    // Counted by nobody: what a stopped install of this product registered.
    const bool unused = cameToEngine && registry.ReadString(kMachine, kEngine, "UseCount") == "0";
    if (installs <= 0 && !unused) return std::nullopt;
    // The leftovers go while the product still counts: one held now is
    // looked for again by the next run, which counts the engine off then.
    const LeftoversRemoved leftovers = RemoveEngineLeftovers(running);
    for (const std::string& path : leftovers.removed) result.removed.push_back(path);
    for (const LeftoverKept& kept : leftovers.kept) result.failed.push_back({kept.path, ReasonOf(kept.why)});
    if (!leftovers.kept.empty()) return std::nullopt;
    const std::string config = RegisteredConfig();
    const std::string stamp = registry.ReadString(kMachine, kEngine, "ConfigStamp").value_or("");
    bool last = false;
    {
        // The count, read then written, and the log key that says it is not yet counted off: one save.
        platform::RegistryStore::Batch batch(registry, kMachine);
        const auto uses = platform::ParseCount(registry.ReadString(kMachine, kEngine, "UseCount").value_or(""));
        bool written = !registry.KeyExists(kMachine, logKey) || registry.DeleteKey(kMachine, logKey);
        if (!uses) {
            result.kept.push_back({"", UninstallReason::EngineCountUnreadable});
        } else if (*uses > installs) {
            written = written && registry.WriteString(kMachine, kEngine, "UseCount", std::to_string(*uses - installs));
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
            // The configuration is known by the registration going now: a
            // note under the product's key names it for a run killed before it goes.
            if (!config.empty() && !stamp.empty()) written = written && NoteWrittenFile(uninstallKey, config, stamp);
        }
        if (!written || !batch.Commit()) {
            result.failed.push_back({"", UninstallReason::EngineCountNotLowered});
            return std::nullopt;
        }
    }
    if (last) return RemoveConfigFile(config, stamp, running, result, folders);
    return std::nullopt;
}

}  // namespace installer
