// Removing a product runs in stages, each a method of ProductRemoval:
//   1. the logs and notes (ReadLogs): every file once, in log order, with
//      its log entries, its stamps and what notes say of it;
//   2. the leftovers of stopped runs (RemoveLeftovers): the ".part" files
//      beside the listed files and the files noted as made for the merge;
//   3. the files (RemoveFiles): each counted off in one save with its log
//      entries, judged, and removed; the uninstaller and the shortcuts only
//      judged and set aside;
//   4. the database engine (EngineRelease.h);
//   5. the folders left empty (RemoveFolders);
//   6. the key (RemoveKey), in one save with the note of the files still to
//      go, or, when anything failed, the log of only what is left
//      (KeepOnlyLeft);
//   7. after the key, the shortcuts, then the uninstaller, then the note
//      (RemoveLastOnes). A run that finds only the note does this alone.
// Nothing a save records is removed before that save: a run stopped
// anywhere is finished by starting it again.
#include "installer/uninstaller/Uninstaller.h"

#include <algorithm>
#include <cassert>
#include <map>
#include <optional>
#include <set>

#include "installer/base/ApiRoutines.h"
#include "installer/bde/leftovers/MergeLeftovers.h"
#include "installer/components/ShellFolders.h"
#include "installer/registry/RegistryRoutines.h"
#include "installer/registry/UninstallFiles.h"
#include "installer/registry/WritingNotes.h"
#include "installer/uninstaller/EngineRelease.h"
#include "installer/verdict/FileRemoval.h"
#include "installer/verdict/SinceInstalled.h"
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
// What is left once the product's key went: one key per product, a value
// per file (its path) holding its stamps.
constexpr const char* kLeftAfterKey = "Software\\Tamsel\\Uninstall";

std::string LeftNoteOf(const std::string& name) { return std::string(kLeftAfterKey) + "\\" + name; }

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

// The registered uninstaller ("UninstallString" less the product's name),
// upper-cased; "" when none is registered.
std::string RegisteredUninstaller(const std::string& key, const std::string& name) {
    std::string command = platform::Registry().ReadString(kMachine, key, "UninstallString").value_or("");
    const std::string suffix = " " + name;
    if (command.size() > suffix.size() && command.compare(command.size() - suffix.size(), suffix.size(), suffix) == 0)
        command.erase(command.size() - suffix.size());
    return platform::AsciiUpper(FullDrivePath(platform::TrimControls(command)));
}

bool IsShortcut(const std::string& path) {
    const std::string extension = platform::AsciiUpper(platform::ExtractFileExt(path));
    return extension == ".LNK" || extension == ".URL";
}

// One file as the key lists it: its log entries not yet counted off and,
// when a run counted it off as the last user's, the stamps it is judged by.
struct ListedFile {
    std::string path;
    std::vector<UninstallLogEntry> entries;
    std::optional<std::vector<std::string>> released;
    std::vector<std::string> noted;  // stamps a setup noted before it wrote the file
    bool sharedByOldNote = false;
    bool partLeft = false;  // a stopped extraction's ".part" beside it could not go

    // Every stamp a setup recorded for the file.
    std::vector<std::string> Stamps() const {
        std::vector<std::string> stamps = released.value_or(std::vector<std::string>{});
        for (const UninstallLogEntry& entry : entries) stamps.push_back(entry.stamp);
        stamps.insert(stamps.end(), noted.begin(), noted.end());
        return stamps;
    }
    // Listed only by the notes of a stopped run, by no log.
    bool OnlyNoted() const { return entries.empty() && !released && !sharedByOldNote; }
};

// What a run that could not finish leaves for the next one.
struct LeftForLater {
    std::vector<LeftFile> entries;  // to be counted off and judged, each with its recorded stamp
    std::vector<std::pair<std::string, std::vector<std::string>>> released;  // counted off, to be judged
    void Add(const ListedFile& file) {
        if (file.released) released.emplace_back(file.path, *file.released);
        for (const UninstallLogEntry& entry : file.entries) entries.push_back({file.path, entry.stamp});
    }
};

class ProductRemoval {
public:
    ProductRemoval(std::string name, const std::string& runningUninstaller)
        : name_(std::move(name)),
          key_(UninstallKeyOf(name_).substr(1)),
          self_(platform::AsciiUpper(FullDrivePath(runningUninstaller))),
          running_(platform::HeldFiles::OfOtherProcesses()) {}

    UninstallResult Run();
    // What a run stopped after the key's removal left: the last files alone.
    UninstallResult FinishAfterKey();

private:
    void ReadLogs();
    void RemoveLeftovers();
    void RemoveFiles();
    void ReleaseEngine();
    void RemoveFolders();
    bool RemoveKey();
    bool KeepOnlyLeft();
    // folders: where the files were, to go when left empty.
    void RemoveLastOnes(const std::vector<std::string>& folders);

    ListedFile& FileOf(const std::string& path);
    // Counts the file off in one save with its log entries' removal.
    Release ReleaseOnce(ListedFile& file);
    bool IsLastOne(const std::string& path) const;
    // scratch: folder lies in the program's work folder.
    void ClearBelow(const std::string& folder, const std::set<std::string>& system, std::set<std::string>& listed,
                    bool scratch = false);
    void RemoveEmptyFolders(std::string folder, const std::set<std::string>& system);
    void Remove(const std::string& path, ListedFile* file);

    const std::string name_;
    const std::string key_;   // below HKEY_LOCAL_MACHINE
    const std::string self_;  // the running uninstaller, upper-cased
    const platform::HeldFiles running_;
    std::string uninstaller_;  // the registered one, upper-cased
    std::optional<std::int64_t> installedAt_;
    bool cameToEngine_ = false;  // a stopped install noted its merge
    std::vector<ListedFile> listed_;
    std::map<std::string, std::size_t> indexOf_;  // by upper-case path
    std::vector<std::string> folders_;
    std::vector<const ListedFile*> lastOnes_;
    LeftForLater left_;
    UninstallResult result_;
};

ListedFile& ProductRemoval::FileOf(const std::string& path) {
    const auto [at, added] = indexOf_.emplace(platform::AsciiUpper(path), listed_.size());
    if (added) listed_.push_back({path, {}, std::nullopt, {}, false, false});
    return listed_[at->second];
}

// Stage 1. Each file once, in log order, then the noted ones.
void ProductRemoval::ReadLogs() {
    platform::RegistryStore& registry = platform::Registry();
    platform::WinFileSystem& files = platform::Files();
    std::vector<std::pair<std::string, std::string>> logged;
    for (UninstallLogEntry& entry : LogEntries(key_)) {
        if (platform::HasDotElements(entry.path)) {
            result_.refused.push_back({entry.path, UninstallReason::DotElements});
            continue;
        }
        const std::string path = FullDrivePath(entry.path);
        if (path.empty()) {
            result_.kept.push_back({entry.path, UninstallReason::NotFullPath});
            continue;
        }
        if (!indexOf_.count(platform::AsciiUpper(path)) && files.DirectoryExists(path)) {
            result_.kept.push_back({path, UninstallReason::Folder});
            continue;
        }
        logged.emplace_back(path, entry.stamp);
        FileOf(path).entries.push_back(std::move(entry));
    }
    installedAt_ = ProgramsWrittenAt(logged);
    const std::string journal = key_ + "\\" + kReleased;
    for (const std::string& value : registry.ValueNames(kMachine, journal)) {
        const std::string path = FullDrivePath(value);
        if (path.empty() || files.DirectoryExists(path)) continue;
        const std::string note = registry.ReadString(kMachine, journal, value).value_or("");
        ListedFile& file = FileOf(path);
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
    for (const auto& [upper, note] : ReadWritingNotes(key_)) {
        const std::string path = FullDrivePath(note.path);
        if (path.empty() || note.stamps.empty() || files.DirectoryExists(path)) continue;
        ListedFile& file = FileOf(path);
        file.noted.insert(file.noted.end(), note.stamps.begin(), note.stamps.end());
    }
    uninstaller_ = RegisteredUninstaller(key_, name_);
    assert(indexOf_.size() == listed_.size());
}

// Stage 2. What stopped runs left beside the files and of the engine's template.
void ProductRemoval::RemoveLeftovers() {
    for (ListedFile& file : listed_) {
        for (const std::string& part : AbandonedPartsOf(file.path)) {
            if (const auto why = RemoveFile(part, running_)) {
                result_.failed.push_back({part, ReasonOf(*why)});
                file.partLeft = true;
            } else {
                result_.removed.push_back(part);
            }
        }
    }
    const LeftoversRemoved templates = RemoveMergeFileLeftovers(key_, running_);
    cameToEngine_ = templates.notes > 0;
    for (const std::string& path : templates.removed) result_.removed.push_back(path);
    for (const LeftoverKept& kept : templates.kept) result_.failed.push_back({kept.path, ReasonOf(kept.why)});
}

Release ProductRemoval::ReleaseOnce(ListedFile& file) {
    // A file's count goes down by its entries in one save with their removal
    // from the log and, when no user is left, the note that it is still to be
    // removed: a run killed anywhere and started again counts every entry once.
    platform::RegistryStore& registry = platform::Registry();
    const std::string journal = key_ + "\\" + kReleased;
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

bool ProductRemoval::IsLastOne(const std::string& path) const {
    const std::string upper = platform::AsciiUpper(path);
    // A setup without the uninstaller component logs it as a plain file of its usual name.
    return upper == uninstaller_ || upper == self_ || platform::ExtractFileName(upper) == "UNINSTALL.EXE" ||
           IsShortcut(upper);
}

void ProductRemoval::Remove(const std::string& path, ListedFile* file) {
    if (const auto why = RemoveFile(path, running_)) {
        result_.failed.push_back({path, ReasonOf(*why)});
        if (file) left_.Add(*file);
    } else {
        result_.removed.push_back(path);
    }
}

// Stage 3. Every file but the uninstaller and the shortcuts goes now.
void ProductRemoval::RemoveFiles() {
    platform::WinFileSystem& files = platform::Files();
    for (ListedFile& file : listed_) {
        const std::string& path = file.path;
        folders_.push_back(platform::ExtractFileDir(path));
        if (file.partLeft) {
            left_.Add(file);  // looked at again with what is left beside it
            continue;
        }
        if (!files.FileExists(path)) continue;  // already gone
        if (IsRegisteredConfiguration(path)) {
            result_.kept.push_back({path, UninstallReason::EngineConfiguration});
            continue;
        }
        if (file.sharedByOldNote) {
            result_.kept.push_back({path, UninstallReason::Shared});
            continue;
        }
        const std::vector<std::string> stamps = file.Stamps();
        if (file.OnlyNoted()) {
            // Not logged: the setup's only with a stamp it noted (judged
            // below), and while no other product counts it.
            if (Counted(path)) {
                result_.kept.push_back({path, UninstallReason::Shared});
                continue;
            }
        } else if (!file.entries.empty()) {
            const Release release = ReleaseOnce(file);
            if (release == Release::WriteFailed) {
                result_.failed.push_back({path, UninstallReason::CountNotLowered});
                left_.Add(file);
                continue;
            }
            if (release == Release::Shared) {
                result_.kept.push_back({path, UninstallReason::Shared});
                continue;
            }
        } else if (file.released && Counted(path)) {
            // Counted again since it was counted off: a later install or another product uses it.
            result_.kept.push_back({path, UninstallReason::Shared});
            continue;
        }
        switch (ChangedSinceInstalled(path, stamps, installedAt_)) {
            case SinceInstalled::Changed: result_.kept.push_back({path, UninstallReason::ChangedSinceInstall}); continue;
            case SinceInstalled::Found: result_.kept.push_back({path, UninstallReason::ThereBeforeInstall}); continue;
            case SinceInstalled::AsLeft:
            case SinceInstalled::Unstamped: break;  // nothing says it is not as the setup left it
        }
        if (IsLastOne(path)) {
            lastOnes_.push_back(&file);
            continue;
        }
        // Counted off already, or counted by nobody.
        assert(file.entries.empty() || !Counted(path));
        Remove(path, &file);
    }
}

// Stage 4.
void ProductRemoval::ReleaseEngine() {
    if (const auto config = ReleaseDatabaseEngine(key_, cameToEngine_, running_, result_, folders_))
        left_.entries.push_back(*config);
}

// Whether a file of the listed ones (upper case) lies below folder: a file a
// log names, or one already kept, is judged on its own, never swept away
// with its folder.
bool HoldsListed(const std::set<std::string>& listed, const std::string& folder) {
    const std::string prefix = platform::AsciiUpper(folder) + "\\";
    const auto next = listed.lower_bound(prefix);
    return next != listed.end() && next->compare(0, prefix.size(), prefix) == 0;
}

// Removes the empty folders below a product folder and lists the files there
// that no log names. Each such file is reported once: it joins the listed
// ones. The program's own work folder (its database session's private
// folder) holds only what the program makes again: everything in it goes,
// unless the running program holds it (a link there goes as the entry it
// is, never followed). A folder there goes by handle, in time that follows
// its entries whatever its depth; when something in it stays, what is left
// is walked again to name it. Any other folder, whatever its name, keeps
// what the user put there.
void ProductRemoval::ClearBelow(const std::string& folder, const std::set<std::string>& system,
                                std::set<std::string>& listed, bool scratch) {
    platform::WinFileSystem& files = platform::Files();
    // "Data\temp" in the folder of the registered uninstaller, which is the program's own.
    const std::string workFolder =
        uninstaller_.empty() ? std::string() : platform::ExtractFileDir(uninstaller_) + "\\DATA\\TEMP";
    scratch = scratch || (!workFolder.empty() && platform::AsciiUpper(folder) == workFolder);
    for (const platform::DirEntry& entry : files.FindFiles(folder)) {
        const std::string path = folder + "\\" + entry.name;
        if (!entry.directory || (scratch && entry.link)) {
            if (listed.count(platform::AsciiUpper(path))) continue;  // judged on its own
            if (scratch)
                Remove(path, nullptr);
            else
                result_.kept.push_back({path, UninstallReason::MadeSinceInstall});
            listed.insert(platform::AsciiUpper(path));
            continue;
        }
        if (system.count(platform::AsciiUpper(path))) continue;
        if (scratch && !HoldsListed(listed, path) && files.DeleteTree(path, &running_)) {
            result_.removed.push_back(path);
            continue;
        }
        ClearBelow(path, system, listed, scratch);
        if (files.FindFiles(path).empty() && files.RemoveDir(path)) result_.removed.push_back(path);
    }
}

// Removes a folder when empty (or its nearest parent still there), then
// each parent up to the first one that holds something or belongs to the
// system.
void ProductRemoval::RemoveEmptyFolders(std::string folder, const std::set<std::string>& system) {
    platform::WinFileSystem& files = platform::Files();
    // A stopped run may have removed the inner folders and gone no further.
    while (folder.size() > 3 && !files.DirectoryExists(folder)) folder = platform::ExtractFileDir(folder);
    while (folder.size() > 3 && !system.count(platform::AsciiUpper(folder)) && files.DirectoryExists(folder) &&
           files.FindFiles(folder).empty() && files.RemoveDir(folder)) {
        result_.removed.push_back(folder);
        folder = platform::ExtractFileDir(folder);
    }
}

// Stage 5. Empty folders go from the innermost up.
void ProductRemoval::RemoveFolders() {
    platform::WinFileSystem& files = platform::Files();
    const std::set<std::string> system = SystemFolders();
    // Each file is reported once: the listed ones and those the engine's release kept.
    std::set<std::string> listed;
    for (const auto& [upper, index] : indexOf_) listed.insert(upper);
    for (const auto* items : {&result_.kept, &result_.failed})
        for (const UninstallItem& item : *items) listed.insert(platform::AsciiUpper(item.path));
    std::sort(folders_.begin(), folders_.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    folders_.erase(std::unique(folders_.begin(), folders_.end()), folders_.end());
    for (const std::string& folder : folders_) {
        if (folder.size() > 3 && !system.count(platform::AsciiUpper(folder)) && files.DirectoryExists(folder))
            ClearBelow(folder, system, listed);
        RemoveEmptyFolders(folder, system);
    }
}

// Stage 6. The key and the note of the files still to go, in one save: a run
// killed here finds the whole key again, or the note.
bool ProductRemoval::RemoveKey() {
    platform::RegistryStore& registry = platform::Registry();
    platform::RegistryStore::Batch batch(registry, kMachine);
    const std::string note = LeftNoteOf(name_);
    bool written = registry.DeleteKey(kMachine, key_);
    if (written) RegDeleteEmptyKeys(kUninstallRoot, "Software");
    if (written && registry.KeyExists(kMachine, note)) written = registry.DeleteKey(kMachine, note);
    if (written && !lastOnes_.empty()) {
        written = registry.CreateKey(kMachine, note);
        for (const ListedFile* file : lastOnes_)
            written = written && registry.WriteString(kMachine, note, file->path, JoinStamps(file->Stamps()));
    }
    result_.keyRemoved = written && batch.Commit();
    if (!result_.keyRemoved) result_.failed.push_back({UninstallKeyOf(name_), UninstallReason::KeyNotRemoved});
    return result_.keyRemoved;
}

// Stage 6, when something stays: the log lists only what is left, each
// entry with the stamp the install recorded: the next run neither counts the
// rest down again nor looks for it. One save: on a full disk the log stays as
// the steps left it, which the next run reads as well.
bool ProductRemoval::KeepOnlyLeft() {
    for (const ListedFile* file : lastOnes_) left_.Add(*file);
    platform::RegistryStore& registry = platform::Registry();
    platform::RegistryStore::Batch batch(registry, kMachine);
    std::vector<std::string> subkeys{key_ + "\\ActiveX", key_ + "\\" + kReleased};
    for (int i = 0; i < kUninstallFilesSubkeys; ++i)
        subkeys.push_back(key_ + "\\Files" + (i == 0 ? std::string() : std::to_string(i)));
    for (const std::string& subkey : subkeys)
        if (registry.KeyExists(kMachine, subkey) && !registry.DeleteKey(kMachine, subkey)) return false;
    for (const LeftFile& file : left_.entries)
        if (!AddUninstallFile("\\" + key_, file.path, file.stamp)) return false;
    const std::string journal = key_ + "\\" + kReleased;
    for (const auto& [path, stamps] : left_.released)
        if (!registry.CreateKey(kMachine, journal) || !registry.WriteString(kMachine, journal, path, JoinStamps(stamps)))
            return false;
    return batch.Commit();
}

// Stage 7. Nothing registered names them any more: the shortcuts, then the
// uninstaller, then the note that listed them.
void ProductRemoval::RemoveLastOnes(const std::vector<std::string>& folders) {
    assert(result_.keyRemoved);
    std::stable_partition(lastOnes_.begin(), lastOnes_.end(),
                          [](const ListedFile* file) { return IsShortcut(file->path); });
    const std::size_t failures = result_.failed.size();
    for (const ListedFile* file : lastOnes_) Remove(file->path, nullptr);
    const std::set<std::string> system = SystemFolders();
    for (const std::string& folder : folders) RemoveEmptyFolders(folder, system);
    if (result_.failed.size() != failures) return;  // the note keeps them for the next run
    platform::RegistryStore& registry = platform::Registry();
    const std::string note = LeftNoteOf(name_);
    platform::RegistryStore::Batch batch(registry, kMachine);
    if (registry.KeyExists(kMachine, note) && registry.DeleteKey(kMachine, note)) {
        RegDeleteEmptyKeys(kLeftAfterKey, "Software");
        batch.Commit();
    }
}

UninstallResult ProductRemoval::Run() {
    ReadLogs();
    RemoveLeftovers();
    RemoveFiles();
    ReleaseEngine();
    RemoveFolders();
    if (!result_.failed.empty() || !RemoveKey()) {
        if (!KeepOnlyLeft()) result_.failed.push_back({UninstallKeyOf(name_), UninstallReason::LogNotWritten});
        return result_;
    }
    std::vector<std::string> folders;
    for (const ListedFile* file : lastOnes_) folders.push_back(platform::ExtractFileDir(file->path));
    RemoveLastOnes(folders);
    return result_;
}

UninstallResult ProductRemoval::FinishAfterKey() {
    platform::RegistryStore& registry = platform::Registry();
    const std::string note = LeftNoteOf(name_);
    for (const std::string& value : registry.ValueNames(kMachine, note)) {
        const std::string path = FullDrivePath(value);
        if (path.empty()) continue;
        ListedFile& file = FileOf(path);
        file.noted = SplitStamps(registry.ReadString(kMachine, note, value).value_or(""));
    }
    result_.keyRemoved = true;
    for (ListedFile& file : listed_) {
        if (!platform::Files().FileExists(file.path)) continue;
        // Judged as the run that wrote the note judged them: by their stamps.
        if (ChangedSinceInstalled(file.path, file.noted, std::nullopt) == SinceInstalled::Changed) {
            result_.kept.push_back({file.path, UninstallReason::ChangedSinceInstall});
            continue;
        }
        lastOnes_.push_back(&file);
    }
    // The folders of every file the note lists: the stopped run may have emptied one and gone no further.
    std::vector<std::string> folders;
    for (const ListedFile& file : listed_) folders.push_back(platform::ExtractFileDir(file.path));
    RemoveLastOnes(folders);
    return result_;
}

}  // namespace

std::string UninstallKeyOf(const std::string& productName) {
    return std::string("\\") + kUninstallRoot + "\\" + platform::TrimControls(productName);
}

UninstallResult UninstallProduct(const std::string& productName, const std::string& runningUninstaller) {
    const std::string name = platform::TrimControls(productName);
    if (name.empty() || name.find('\\') != std::string::npos)
        throw EUninstall("\"" + productName + "\" is not the name of an installed product");
    platform::RegistryStore& registry = platform::Registry();
    // A hive that cannot be read would answer "not installed", or a log cut short.
    if (const std::string why = registry.LoadError(kMachine); !why.empty()) throw EUninstall(why);
    if (registry.KeyExists(kMachine, UninstallKeyOf(name).substr(1)))
        return ProductRemoval(name, runningUninstaller).Run();
    if (registry.KeyExists(kMachine, LeftNoteOf(name))) return ProductRemoval(name, runningUninstaller).FinishAfterKey();
    throw EUninstall("No uninstall information was found for " + name);
}

std::string FindProductListing(const std::string& path) {
    const std::string wanted = platform::AsciiUpper(FullDrivePath(path));
    if (wanted.empty()) return {};
    platform::RegistryStore& registry = platform::Registry();
    for (const std::string& product : registry.SubKeyNames(kMachine, kUninstallRoot)) {
        const std::string key = std::string(kUninstallRoot) + "\\" + product;
        // A run that could not finish keeps the uninstaller registered, though its log may no longer list it.
        if (RegisteredUninstaller(key, product) == wanted) return product;
        for (const UninstallLogEntry& entry : LogEntries(key))
            if (platform::AsciiUpper(FullDrivePath(entry.path)) == wanted) return product;
    }
    for (const std::string& product : registry.SubKeyNames(kMachine, kLeftAfterKey))
        for (const std::string& value : registry.ValueNames(kMachine, LeftNoteOf(product)))
            if (platform::AsciiUpper(FullDrivePath(value)) == wanted) return product;
    return {};
}

}  // namespace installer
