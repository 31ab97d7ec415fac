#include "installer/uninstaller/Uninstaller.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "installer/base/ApiRoutines.h"
#include "installer/components/ShellFolders.h"
#include "installer/registry/RegistryRoutines.h"
#include "installer/registry/UninstallFiles.h"
#include "installer/uninstaller/EngineRelease.h"
#include "installer/uninstaller/FileRemoval.h"
#include "platform/core/runtime/Count.h"
#include "platform/core/runtime/PathCase.h"
#include "platform/core/runtime/Text.h"
#include "platform/windows/registry/RegistryStore.h"
#include "platform/windows/sysroot/SystemRoot.h"
#include "platform/windows/sysroot/WinPath.h"

namespace installer {
namespace {

constexpr platform::RegRoot kMachine = platform::RegRoot::LocalMachine;
constexpr const char* kUninstallRoot = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr const char* kSharedDlls = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
// Below the product's key: the files whose counts this uninstall took off as
// their last user's, each with the stamps of its entries, still to be removed.
constexpr const char* kReleased = "Released";
// What notes of an older uninstaller say; their entries stayed in the log, counted off.
constexpr const char* kOldSharedNote = "shared";
constexpr const char* kOldLastNote = "last";

// The entries of the key's logs, in order.
std::vector<UninstallLogEntry> LogEntries(const std::string& key) {
    std::vector<UninstallLogEntry> entries;
    for (int i = 0; i < kUninstallFilesSubkeys; ++i)
        for (UninstallLogEntry& entry : ReadUninstallLog(key + "\\Files" + (i == 0 ? std::string() : std::to_string(i))))
            entries.push_back(std::move(entry));
    // ActiveX entries are "path;0" or "path;1".
    for (UninstallLogEntry& entry : ReadUninstallLog(key + "\\ActiveX")) {
        if (entry.path.rfind(';') != std::string::npos) entry.path.erase(entry.path.rfind(';'));
        if (!entry.path.empty()) entries.push_back(std::move(entry));
    }
    return entries;
}

std::string JoinStamps(const std::vector<std::string>& stamps) {
    std::string text;
    for (std::size_t i = 0; i < stamps.size(); ++i) text += (i ? "|" : "") + stamps[i];
    return text;
}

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

// The full Windows form of a drive path ("C:\..."), or "" for anything else.
std::string FullDrivePath(const std::string& path) {
    platform::WinPath parsed;
    if (path.size() < 3 || path[1] != ':' || (path[2] != '\\' && path[2] != '/')) return {};
    if (platform::HasDotElements(path)) return {};
    if (!platform::ParseWinPath(path, "C:\\", parsed) || parsed.drive == 0) return {};
    return parsed.Text();
}

// The folders an uninstaller never removes, in full upper-case form.
std::set<std::string> SystemFolders() {
    std::set<std::string> folders;
    auto add = [&](const std::string& path) {
        const std::string full = FullDrivePath(path);
        if (!full.empty()) folders.insert(platform::AsciiUpper(full));
    };
    for (auto folder : {GetWindowsDir, GetSystemDir, GetStartMenuDir, GetProgramsDir, GetDesktopDir, GetStartupDir,
                        GetProgramFilesDir, GetCommonFilesDir}) {
        try {
            add(folder());
        } catch (const std::exception&) {
            // A folder the system cannot name needs no protecting.
        }
    }
    add(platform::CurrentSystemRoot().Facts().TempDir());
    return folders;
}

// The names a file's shared count may be kept under.
std::vector<std::string> CountNames(const std::string& path) {
    std::vector<std::string> names{path};
    if (auto shortPath = platform::Files().ShortPathName(path)) names.push_back(*shortPath);
    return names;
}

// Whether any program counts the file now.
bool Counted(const std::string& path) {
    for (const std::string& name : CountNames(path))
        if (platform::Registry().ReadInteger(kMachine, kSharedDlls, name)) return true;
    return false;
}

// What counting a file off its shared count came to.
enum class Release { Uncounted, Shared, Last, WriteFailed };

// Counts a shared library down once per log entry, inside the caller's batch.
Release ReleaseSharedLibrary(const std::string& path, int entries) {
    platform::RegistryStore& registry = platform::Registry();
    for (const std::string& name : CountNames(path)) {
        const auto count = registry.ReadInteger(kMachine, kSharedDlls, name);
        if (!count) continue;
        if (*count > entries)
            return registry.WriteInteger(kMachine, kSharedDlls, name, *count - entries) ? Release::Shared
                                                                                        : Release::WriteFailed;
        if (!registry.DeleteValue(kMachine, kSharedDlls, name)) return Release::WriteFailed;
        RegDeleteEmptyKeys(kSharedDlls, "SOFTWARE");
        return Release::Last;
    }
    return Release::Uncounted;
}

// One file as the key lists it: its log entries not yet counted off and,
// when a run counted it off as the last user's, the stamps it is judged by.
struct ListedFile {
    std::string path;
    std::vector<UninstallLogEntry> entries;
    std::optional<std::vector<std::string>> released;
    bool sharedByOldNote = false;
};

// A file's count goes down by its entries in one save with their removal from
// the log and, when no user is left, the note that it is still to be
// removed: a run killed anywhere and started again counts every entry once.
Release ReleaseOnce(const std::string& key, ListedFile& file) {
    platform::RegistryStore& registry = platform::Registry();
    const std::string journal = key + "\\" + kReleased;
    platform::RegistryStore::Batch batch(registry, kMachine);
    const Release release = ReleaseSharedLibrary(file.path, static_cast<int>(file.entries.size()));
    if (release == Release::Uncounted || release == Release::WriteFailed) return release;
    bool written = true;
    for (const UninstallLogEntry& entry : file.entries) written = written && RemoveUninstallLogEntry(entry);
    std::vector<std::string> stamps = file.released.value_or(std::vector<std::string>{});
    for (const UninstallLogEntry& entry : file.entries) stamps.push_back(entry.stamp);
    if (release == Release::Last)
        written = written && registry.CreateKey(kMachine, journal) &&
                  registry.WriteString(kMachine, journal, file.path, JoinStamps(stamps));
    else if (file.released)
        written = written && registry.DeleteValue(kMachine, journal, file.path);
    if (!written || !batch.Commit()) return Release::WriteFailed;
    file.entries.clear();
    file.released = release == Release::Last ? std::optional(stamps) : std::nullopt;
    return release;
}

// Why a file the logs list must stay although no product counts it, or
// nothing when it is as this product left it. Logs without stamps know nothing else.
std::optional<UninstallReason> ReasonToKeep(const std::string& path, const std::vector<std::string>& stamps) {
    const std::string now = FileStamp(path);
    bool installed = false;
    for (const std::string& stamp : stamps) {
        if (stamp.empty() || stamp == now) return std::nullopt;
        installed |= stamp != kFoundStamp;
    }
    return installed ? UninstallReason::ChangedSinceInstall : UninstallReason::ThereBeforeInstall;
}

// Removes the empty folders below a product folder and lists the files there
// that no log names. Each such file is reported once: it joins the listed
// ones. The program's own work folder (its database session's private
// folder) holds only what the program makes again: its files go, unless the
// running program holds them. Any other folder, whatever its name, keeps
// what the user put there.
void ClearBelow(const std::string& folder, const std::set<std::string>& system, const std::string& workFolder,
                const platform::HeldFiles& running, std::set<std::string>& listed, UninstallResult& result) {
    platform::WinFileSystem& files = platform::Files();
    const bool scratch = !workFolder.empty() && platform::AsciiUpper(folder) == workFolder;
    for (const platform::DirEntry& entry : files.FindFiles(folder)) {
        const std::string path = folder + "\\" + entry.name;
        if (!entry.directory) {
            if (scratch) {
                if (const auto why = RemoveFile(path, running))
                    result.failed.push_back({path, *why});
                else
                    result.removed.push_back(path);
            } else if (listed.insert(platform::AsciiUpper(path)).second) {
                result.kept.push_back({path, UninstallReason::MadeSinceInstall});
            }
            continue;
        }
        if (system.count(platform::AsciiUpper(path))) continue;
        ClearBelow(path, system, workFolder, running, listed, result);
        if (files.FindFiles(path).empty() && files.RemoveDir(path)) result.removed.push_back(path);
    }
}

// Removes a folder when empty, then each parent up to the first one that
// holds something or belongs to the system.
void RemoveEmptyFolders(std::string folder, const std::set<std::string>& system, UninstallResult& result) {
    platform::WinFileSystem& files = platform::Files();
    while (folder.size() > 3 && !system.count(platform::AsciiUpper(folder)) && files.DirectoryExists(folder) &&
           files.FindFiles(folder).empty() && files.RemoveDir(folder)) {
        result.removed.push_back(folder);
        folder = platform::ExtractFileDir(folder);
    }
}

// The registered uninstaller ("UninstallString" less the product's name),
// upper-cased; "" when none is registered.
std::string RegisteredUninstaller(const std::string& key, const std::string& name) {
    std::string command = platform::Registry().ReadString(kMachine, key, "UninstallString").value_or("");
    const std::string suffix = " " + name;
    if (command.size() > suffix.size() && command.compare(command.size() - suffix.size(), suffix.size(), suffix) == 0)
        command.erase(command.size() - suffix.size());
    return platform::AsciiUpper(FullDrivePath(platform::TrimControls(command)));
}

// The program's work folder, upper-cased: "Data\temp" in the folder of the
// registered uninstaller, which is the program's own; "" when none is registered.
std::string WorkFolderOf(const std::string& uninstaller) {
    return uninstaller.empty() ? std::string() : platform::ExtractFileDir(uninstaller) + "\\DATA\\TEMP";
}

// What a run that could not finish leaves for the next one.
struct LeftForLater {
    std::vector<LeftFile> entries;  // to be counted off and judged, each with its recorded stamp
    std::vector<std::pair<std::string, std::vector<std::string>>> released;  // counted off, to be judged
    void Add(const ListedFile& file) {
        if (file.released) released.emplace_back(file.path, *file.released);
        for (const UninstallLogEntry& entry : file.entries) entries.push_back({file.path, entry.stamp});
    }
};

// After a run that could not finish, the log lists only what is left, each
// entry with the stamp the install recorded: the next run neither counts the
// rest down again nor looks for it. One save: on a full disk the log stays as
// the steps left it, which the next run reads as well.
bool KeepOnlyLeft(const std::string& key, const LeftForLater& left) {
    platform::RegistryStore& registry = platform::Registry();
    platform::RegistryStore::Batch batch(registry, kMachine);
    std::vector<std::string> subkeys{key + "\\ActiveX", key + "\\" + kReleased};
    for (int i = 0; i < kUninstallFilesSubkeys; ++i)
        subkeys.push_back(key + "\\Files" + (i == 0 ? std::string() : std::to_string(i)));
    for (const std::string& subkey : subkeys)
        if (registry.KeyExists(kMachine, subkey) && !registry.DeleteKey(kMachine, subkey)) return false;
    for (const LeftFile& file : left.entries)
        if (!AddUninstallFile("\\" + key, file.path, file.stamp)) return false;
    const std::string journal = key + "\\" + kReleased;
    for (const auto& [path, stamps] : left.released)
        if (!registry.CreateKey(kMachine, journal) || !registry.WriteString(kMachine, journal, path, JoinStamps(stamps)))
            return false;
    return batch.Commit();
}

}  // namespace

std::string UninstallKeyOf(const std::string& productName) {
    return std::string("\\") + kUninstallRoot + "\\" + platform::TrimControls(productName);
}

// Stages: 1. the logs and notes, file by file; 2. each file counted off,
// judged and removed, the uninstaller and shortcuts only judged; 3. the
// database engine; 4. empty folders; 5. the key removed, or the log of what
// is left written; 6. after the key, the uninstaller, the shortcuts and
// their folders.
UninstallResult UninstallProduct(const std::string& productName, const std::string& runningUninstaller) {
    const std::string name = platform::TrimControls(productName);
    if (name.empty() || name.find('\\') != std::string::npos)
        throw EUninstall("\"" + productName + "\" is not the name of an installed product");
    const std::string key = UninstallKeyOf(name).substr(1);
    platform::RegistryStore& registry = platform::Registry();
    // A hive that cannot be read would answer "not installed", or a log cut short.
    if (const std::string why = registry.LoadError(kMachine); !why.empty()) throw EUninstall(why);
    if (!registry.KeyExists(kMachine, key)) throw EUninstall("No uninstall information was found for " + name);

    UninstallResult result;
    platform::WinFileSystem& files = platform::Files();
    const platform::HeldFiles running = platform::HeldFiles::OfOtherProcesses();

    // 1. Each file once, in log order, then the noted ones.
    std::vector<ListedFile> listedFiles;
    std::map<std::string, std::size_t> indexOf;  // by upper-case path
    auto fileOf = [&](const std::string& path) -> ListedFile& {
        const auto [at, added] = indexOf.emplace(platform::AsciiUpper(path), listedFiles.size());
        if (added) listedFiles.push_back({path, {}, std::nullopt, false});
        return listedFiles[at->second];
    };
    for (UninstallLogEntry& entry : LogEntries(key)) {
        if (platform::HasDotElements(entry.path)) {
            result.refused.push_back({entry.path, UninstallReason::DotElements});
            continue;
        }
        const std::string path = FullDrivePath(entry.path);
        if (path.empty()) {
            result.kept.push_back({entry.path, UninstallReason::NotFullPath});
            continue;
        }
        if (!indexOf.count(platform::AsciiUpper(path)) && files.DirectoryExists(path)) {
            result.kept.push_back({path, UninstallReason::Folder});
            continue;
        }
        fileOf(path).entries.push_back(std::move(entry));
    }
    const std::string journal = key + "\\" + kReleased;
    for (const std::string& value : registry.ValueNames(kMachine, journal)) {
        const std::string path = FullDrivePath(value);
        if (path.empty() || files.DirectoryExists(path)) continue;
        const std::string note = registry.ReadString(kMachine, journal, value).value_or("");
        ListedFile& file = fileOf(path);
        if (note == kOldSharedNote || note == kOldLastNote) {
            // Its entries were counted off by the run that wrote the note.
            std::vector<std::string> stamps;
            for (const UninstallLogEntry& entry : file.entries) stamps.push_back(entry.stamp);
            file.entries.clear();
            file.sharedByOldNote = note == kOldSharedNote;
            if (!file.sharedByOldNote) file.released = stamps;
        } else {
            file.released = SplitStamps(note);
        }
    }

    // 2. Every file but the uninstaller and the shortcuts goes now.
    const std::string uninstaller = RegisteredUninstaller(key, name);
    const std::string self = platform::AsciiUpper(FullDrivePath(runningUninstaller));
    auto last = [&](const std::string& path) {
        const std::string upper = platform::AsciiUpper(path);
        const std::string extension = platform::ExtractFileExt(upper);
        // A setup without the uninstaller component logs it as a plain file of its usual name.
        return upper == uninstaller || upper == self || platform::ExtractFileName(upper) == "UNINSTALL.EXE" ||
               extension == ".LNK" || extension == ".URL";
    };
    std::vector<std::string> folders;
    std::vector<const ListedFile*> lastOnes;
    LeftForLater left;
    for (ListedFile& file : listedFiles) {
        const std::string& path = file.path;
        folders.push_back(platform::ExtractFileDir(path));
        if (!files.FileExists(path)) continue;  // already gone
        if (file.sharedByOldNote) {
            result.kept.push_back({path, UninstallReason::Shared});
            continue;
        }
        std::vector<std::string> stamps;
        for (const UninstallLogEntry& entry : file.entries) stamps.push_back(entry.stamp);
        if (!file.entries.empty()) {
            const Release release = ReleaseOnce(key, file);
            if (release == Release::WriteFailed) {
                result.failed.push_back({path, UninstallReason::CountNotLowered});
                left.Add(file);
                continue;
            }
            if (release == Release::Shared) {
                result.kept.push_back({path, UninstallReason::Shared});
                continue;
            }
        } else if (file.released && Counted(path)) {
            // Counted again since it was counted off: a later install or another product uses it.
            result.kept.push_back({path, UninstallReason::Shared});
            continue;
        }
        if (file.released) stamps.insert(stamps.begin(), file.released->begin(), file.released->end());
        const auto reason = ReasonToKeep(path, stamps);
        // The merge changes the template copy it works from: not the user.
        if (reason && !(*reason == UninstallReason::ChangedSinceInstall && IsMergeTemplateCopy(path))) {
            result.kept.push_back({path, *reason});
            continue;
        }
        if (last(path)) {
            lastOnes.push_back(&file);
            continue;
        }
        if (const auto why = RemoveFile(path, running)) {
            result.failed.push_back({path, *why});
            left.Add(file);
        } else {
            result.removed.push_back(path);
        }
    }

    // 3. The engine.
    if (const auto config = ReleaseDatabaseEngine(key, running, result, folders)) left.entries.push_back(*config);

    // 4. Empty folders go from the innermost up.
    const std::set<std::string> system = SystemFolders();
    const std::string workFolder = WorkFolderOf(uninstaller);
    std::set<std::string> listed;
    for (const auto& [upper, index] : indexOf) listed.insert(upper);
    std::sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    for (const std::string& folder : folders) {
        if (folder.size() > 3 && !system.count(platform::AsciiUpper(folder)) && files.DirectoryExists(folder))
            ClearBelow(folder, system, workFolder, running, listed, result);
        RemoveEmptyFolders(folder, system, result);
    }

    // 5. The key, in one save: a run killed here finds the whole key again.
    if (result.failed.empty()) {
        platform::RegistryStore::Batch batch(registry, kMachine);
        if (registry.DeleteKey(kMachine, key)) {
            RegDeleteEmptyKeys(kUninstallRoot, "Software");
            result.keyRemoved = batch.Commit();
        }
        if (!result.keyRemoved) result.failed.push_back({UninstallKeyOf(name), UninstallReason::KeyNotRemoved});
    }
    if (!result.keyRemoved) {
        for (const ListedFile* file : lastOnes) left.Add(*file);
        if (!KeepOnlyLeft(key, left)) result.failed.push_back({UninstallKeyOf(name), UninstallReason::LogNotWritten});
        return result;
    }

    // 6. Nothing registered names them any more.
    for (const ListedFile* file : lastOnes) {
        if (const auto why = RemoveFile(file->path, running))
            result.failed.push_back({file->path, *why});
        else
            result.removed.push_back(file->path);
    }
    for (const ListedFile* file : lastOnes) RemoveEmptyFolders(platform::ExtractFileDir(file->path), system, result);
    return result;
}

std::string FindProductListing(const std::string& path) {
    const std::string wanted = platform::AsciiUpper(FullDrivePath(path));
    if (wanted.empty()) return {};
    for (const std::string& product : platform::Registry().SubKeyNames(kMachine, kUninstallRoot)) {
        const std::string key = std::string(kUninstallRoot) + "\\" + product;
        // A run that could not finish keeps the uninstaller registered, though its log may no longer list it.
        if (RegisteredUninstaller(key, product) == wanted) return product;
        for (const UninstallLogEntry& entry : LogEntries(key))
            if (platform::AsciiUpper(FullDrivePath(entry.path)) == wanted) return product;
    }
    return {};
}

}  // namespace installer
