/*
 * Packs a source file into an archive, copies it, or extracts it to its destination, deciding
 * whether an existing file is overwritten, kept as the user's, or replaced at the next start when
 * a running program holds it. Install makes that decision, then calls Extract (which picks a
 * compressor and calls ExtractWith) or Keep, and both end in AfterInstallSteps for help
 * registration, the shared-DLL counter and ActiveX registration. Per-run state lives in
 * EngineContext slots: earlier installs' stamps read once before anything is written, one snapshot
 * of held files, and the identifier table that AllocateFileID, Loaded and SetUniqueID keep in
 * step. Notes under the product's uninstall key (Placing, Released, writing notes) tell a killed
 * run's files from an earlier owner's, and WriteUninstallEntries drops them in the same registry
 * save that counts and logs the file. Property setters end in ApplyFileTypeDefaults, so the file
 * type keeps deciding the destination.
 */
#include "installer/files/InstallFile.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <optional>

#include "installer/base/ApiRoutines.h"
#include "installer/base/Strings.h"
#include "installer/components/EngineContext.h"
#include "installer/components/OrderLog.h"
#include "installer/components/StandardPathSpecifiers.h"
#include "installer/files/InstallEngine.h"
#include "installer/files/PassEnd.h"
#include "installer/files/SelfRegistration.h"
#include "installer/files/TempFiles.h"
#include "installer/registry/RegistryRoutines.h"
#include "installer/registry/TmslRegistry.h"
#include "installer/base/services/AppServices.h"
#include "installer/registry/UninstallFiles.h"
#include "installer/registry/WritingNotes.h"
#include "installer/translator/IException.h"
#include "installer/translator/Translator.h"
#include "installer/version/PeVersionBlock.h"
#include "installer/verdict/FileRemoval.h"
#include "installer/verdict/SinceInstalled.h"
#include "installer/version/SystemRootFiles.h"
#include "platform/core/hostio/HostIo.h"
#include "platform/core/inifile/IniFile.h"
#include "platform/windows/registry/RegistryStore.h"
#include "platform/windows/restart/Restart.h"
#include "platform/core/runtime/Count.h"
#include "platform/core/runtime/PathCase.h"
#include "platform/core/runtime/Text.h"
#include "platform/windows/sysroot/SystemRoot.h"
#include "platform/windows/sysroot/WinPath.h"

namespace installer {
namespace {

constexpr int kMachine = 4;  // HKEY_LOCAL_MACHINE
// Upper bound on the numbered extensions ReplaceLockedFile tries (.1 up to .9999) before it throws
// because no free temporary name exists.
constexpr int kTemporaryNameTries = 9999;
// Format for BlankDestination; its %s receives the component's Name, not the file name.
constexpr const char* kBlankDestination =
    "Cannot compress,copy, or install the following file because it's destination directory is blank. File is :%s";
// Format for BlankArchive; its %s receives fileName_.
constexpr const char* kBlankArchive =
    "Cannot either compress or decompress the following file because it's archive file property is blank. File is "
    ":%s";

// The local copy of an object's archive: its path when set, else the recorded one.
std::string LocalCopy(TFileRelated& object) {
    // A set LocalArchivePath wins. Otherwise the recorded local file is used, and an empty result
    // means no local copy, which callers take as a cue to try the container or the base path.
    if (!platform::IsBlank(object.LocalArchivePath)) return object.LocalArchivePath;
    std::string recorded;
    return object.FindRecordedLocalFile(recorded) ? recorded : std::string();
}

// A counter one higher; a negative one (no count) starts again, a full one stays.
std::int32_t CountedOnce(std::int32_t count) {
    // Example: -1 gives 1, 0 gives 1 and 5 gives 6, while INT32_MAX stays INT32_MAX, so repeated
    // calls never overflow the registry counter.
    if (count < 0) return 1;
    return count == INT32_MAX ? count : count + 1;
}

// What the product's logs say of each file of earlier installs, read once
// per run before it writes anything: this run's own entries and notes join
// as it goes and must not count. Each logged file's stamps, those a stopped
// run noted for it with them, and when the installation's programs were written.
struct EarlierInstalls {
    // Set before the logs are read, so a run without a product key does not try again on every
    // call.
    bool read = false;
    // One path can collect several stamps: one for each log entry, plus any that a stopped run's
    // writing notes add.
    std::map<std::string, std::vector<std::string>> stamps;  // by upper-case path
    // Taken from ProgramsWrittenAt over all logged entries; empty when that gives no time.
    std::optional<std::int64_t> installedAt;
};

// The files running programs hold, snapshotted when the run first asks.
struct HeldAtRun {
    // Empty until RunningPrograms first asks; every later check in the run sees this same
    // snapshot, so programs started afterwards are not seen.
    std::optional<platform::HeldFiles> held;
};

// The product's uninstall key (HKEY_LOCAL_MACHINE, with a leading '\'), or "" without an install.
std::string ProductKey(EngineContext& context) {
    // With no GlobalInstall there is no product name. Callers take the empty key to mean no
    // product log, so notes, earlier-install stamps and counting with the log are all skipped.
    if (!context.GlobalInstall) return {};
    return "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" +
           platform::TrimControls(context.GlobalInstall->ProductName());
}

// Below the product's key: the new counted files this product is placing,
// noted before each is written, so that a run killed before the file's log
// entry does not take it for an earlier owner's file the next time.
constexpr const char* kPlacing = "\\Placing";
// Below the product's key: what a stopped uninstall already counted off.
constexpr const char* kReleased = "\\Released";

bool HasNote(const std::string& key, const std::string& name) {
    // The product key carries a leading '\'; substr(1) drops it before the path goes to
    // RegistryStore.
    return platform::Registry().GetValue(platform::RegRoot::LocalMachine, key.substr(1), name).has_value();
}

// Removes a note and its key once the key holds none.
bool DropNote(const std::string& key, const std::string& name) {
    // Returns true when the note is already gone, so dropping it twice still succeeds. Returns
    // false only when a delete fails. The key is removed only once it holds no values and no
    // subkeys; a key that still holds others is left in place and counts as success.
    platform::RegistryStore& registry = platform::Registry();
    constexpr platform::RegRoot machine = platform::RegRoot::LocalMachine;
    const std::string at = key.substr(1);
    if (!registry.GetValue(machine, at, name)) return true;
    if (!registry.DeleteValue(machine, at, name)) return false;
    return !registry.ValueNames(machine, at).empty() || !registry.SubKeyNames(machine, at).empty() ||
           registry.DeleteKey(machine, at);
}

// How many entries of the product's logs (files and ActiveX) name path.
int LoggedEntries(const std::string& productKey, const std::string& upperPath) {
    // File log entries are matched case-insensitively on the upper-cased path. Their stamps play
    // no part here; only the number of matching entries counts.
    int entries = 0;
    for (const auto& [path, stamp] : ReadUninstallFiles(productKey)) entries += platform::AsciiUpper(path) == upperPath;
    platform::RegistryStore& registry = platform::Registry();
    const std::string activeX = productKey.substr(1) + "\\ActiveX";
    // Entries is read as text; a missing or non-numeric value counts as 0, which skips the ActiveX
    // loop.
    const std::int32_t count = platform::ParseCount(
        registry.ReadString(platform::RegRoot::LocalMachine, activeX, "Entries").value_or("0")).value_or(0);
    const std::size_t present = registry.ValueNames(platform::RegRoot::LocalMachine, activeX).size();
    // The loop stops at the smaller of Entries and the number of values stored under the key, so
    // an Entries count larger than what is stored ends early.
    for (std::int32_t n = 1; n <= count && static_cast<std::size_t>(n) <= present; ++n) {
        std::string path =
            registry.ReadString(platform::RegRoot::LocalMachine, activeX, "File" + std::to_string(n)).value_or("");
        // ActiveX values are stored as "path;flag" by WriteUninstallEntries; everything from the
        // last ';' on is cut before comparing.
        if (path.rfind(';') != std::string::npos) path.erase(path.rfind(';'));
        entries += platform::AsciiUpper(path) == upperPath;
    }
    return entries;
}

// Programs and libraries: what a user runs, never edits.
bool IsProgramFile(const std::string& path) {
    // The extension is upper-cased first, so ".Dll" and ".DLL" both count as program files.
    const std::string ext = platform::AsciiUpper(platform::ExtractFileExt(path));
    return ext == ".EXE" || ext == ".DLL" || ext == ".OCX" || ext == ".BLL";
}

EarlierInstalls& ReadEarlierInstalls(EngineContext& context) {
    // Slot gives storage that belongs to this EngineContext, so the snapshot lasts for the whole
    // run.
    EarlierInstalls& earlier = context.Slot<EarlierInstalls>();
    if (earlier.read) return earlier;
    earlier.read = true;
    const std::string key = ProductKey(context);
    if (key.empty()) return earlier;
    const std::vector<std::pair<std::string, std::string>> logged = ReadUninstallFiles(key);
    // Keys are upper-cased so that ChangedByUser and NoteFilesToWrite can look paths up without
    // regard to case.
    for (const auto& [path, stamp] : logged) earlier.stamps[platform::AsciiUpper(path)].push_back(stamp);
    // A stopped run's notes tell of the files it logged before, or replaced before it could log them.
    for (const auto& [upper, note] : ReadWritingNotes(key))
        if (const auto found = earlier.stamps.find(upper); found != earlier.stamps.end())
            found->second.insert(found->second.end(), note.stamps.begin(), note.stamps.end());
    earlier.installedAt = ProgramsWrittenAt(logged);
    return earlier;
}

}  // namespace

// A path no earlier install logged is never reported as changed here; the overwrite rule and the
// found stamp from NoteFilesToWrite handle it. The result is true only for Changed or
// Unstamped-non-program outcomes whose bytes differ from the shipped copy. AsLeft and Found always
// give false.
bool TCustomInstallFile::ChangedByUser(const std::string& dest) {
    const EarlierInstalls& earlier = ReadEarlierInstalls(Context());
    const auto found = earlier.stamps.find(platform::AsciiUpper(dest));
    if (found == earlier.stamps.end()) return false;
    switch (ChangedSinceInstalled(dest, found->second, earlier.installedAt)) {
        // A changed file that holds what this setup ships is the setup's own
        // (a stopped run's copy): writing it again loses nothing.
        case SinceInstalled::Changed: return ShippedBytesDiffer(dest);
        // An older setup's log tells nothing of the file. Its programs and
        // libraries are the product's own older builds, left to the
        // overwrite rule; any other file is the user's unless it holds what
        // this setup ships.
        case SinceInstalled::Unstamped: return !IsProgramFile(dest) && ShippedBytesDiffer(dest);
        case SinceInstalled::AsLeft:
        case SinceInstalled::Found: break;
    }
    return false;
}

bool TCustomInstallFile::ShippedBytesDiffer(const std::string& dest) {
    auto& files = platform::Files();
    // Quick check: once header info has been read, a size mismatch proves a difference without
    // extracting. If the info was never read, the code always extracts and compares.
    if (infoRead_ && files.FileSize(dest) != unpackedSize_) return true;
    std::string shipped;
    try {
        // Temporary file with a .cmp extension that receives the shipped copy for the comparison.
        shipped = CreateTempFileWithExt(".cmp");
    } catch (const platform::Exception&) {
        return true;  // nothing to compare with: the file stays the user's
    }
    bool differ = true;
    try {
        TTmslCompress compressor;
        // Extracts only this member from the file's archive, under the temporary file's own name
        // and folder, overwriting the empty temporary file.
        compressor.SetCompressedFile(GetArchiveFilePath());
        compressor.ExtractDirectory = platform::ExtractFileDir(shipped);
        compressor.DestinationName = platform::ExtractFileName(shipped);
        compressor.Overwrite = TOverwriteType::owAlways;
        compressor.OnNewDisk = [this](TTmslCompress& c, int disk, std::string& path) { AskForDisk(c, disk, path); };
        compressor.SetFilesToProcess({MemberName()});
        compressor.Extract();
        const auto ours = platform::ReadWholeFile(files.HostPath(shipped));
        const auto theirs = platform::ReadWholeFile(files.HostPath(dest));
        // A read failure on either side counts as a difference, so a file that cannot be read
        // stays the user's.
        differ = !ours || !theirs || *ours != *theirs;
    } catch (const platform::EAbort&) {
        files.DeleteFile(shipped);
        throw;
    } catch (const std::exception&) {
        differ = true;
    }
    // The temporary copy is removed on every path that does not rethrow.
    files.DeleteFile(shipped);
    return differ;
}

void TCustomInstallFile::RemoveAbandonedParts(const std::string& dest) {
    // Each leftover part AbandonedPartsOf reports for dest is removed, with the run's held-files
    // snapshot passed in. A failure is only logged and does not stop the install.
    for (const std::string& part : AbandonedPartsOf(dest))
        if (const auto why = RemoveFile(part, RunningPrograms(Context())))
            LogInstallOrder(CouldNotRemove(part, *why));
}

// Must run before any file of the run is written. It reads the earlier installs first so this
// run's own entries stay out of that snapshot, then writes one note per file the log will hold.
void NoteFilesToWrite(EngineContext& context) {
    const std::string key = ProductKey(context);
    if (key.empty()) return;
    const EarlierInstalls& earlier = ReadEarlierInstalls(context);
    std::vector<std::pair<std::string, std::string>> files;
    for (TCustomInstallFile* file : context.GlobalInstallFileList.Items()) {
        // Skips files left out of the log, files without header info, and files without a valid
        // date, because the predicted stamp needs both size and date.
        if (!file->Uninstall || !file->InfoWasRead() || !platform::IsValidDateTime(file->FileDateTime())) continue;
        try {
            // A file there already that no earlier install logged is someone
            // else's until this run logs it: noted as found, so that a copy
            // like ours never passes for ours.
            const std::string dest = file->GetDestPath();
            // Example: dest exists, and no earlier log holds its upper-cased path. It is noted
            // with kFoundStamp, so a later run does not mistake a same-sized copy for one this
            // product wrote.
            const bool theirs = !earlier.stamps.count(platform::AsciiUpper(dest)) && platform::Files().FileExists(dest);
            files.emplace_back(dest, theirs ? std::string(kFoundStamp)
                                            : StampOf(file->UnpackedSize(), platform::DateTimeToUnixMs(file->FileDateTime())));
        } catch (const platform::Exception&) {
            // A file without a destination is not written either.
        }
    }
    // The two-argument NoteFilesToWrite writes every note at once. A failure throws before any
    // file is written, so no file ever goes out without its note.
    if (!files.empty() && !NoteFilesToWrite(key, files))
        throw EIRCannotWriteValue(platform::Format("Cannot install into registry. Key: %s", {key + "\\" + kWritingSubkey}));
}

bool DropFilesToWriteNotes(EngineContext& context) {
    // Returns true when there is no product key, because nothing was noted; otherwise it returns
    // the result of DropWritingNotes.
    const std::string key = ProductKey(context);
    return key.empty() || DropWritingNotes(key);
}

const platform::HeldFiles& RunningPrograms(EngineContext& context) {
    HeldAtRun& run = context.Slot<HeldAtRun>();
    // Taken lazily on the first call; HeldFiles::OfOtherProcesses supplies the set.
    if (!run.held) run.held = platform::HeldFiles::OfOtherProcesses();
    return *run.held;
}

// Scans for the lowest free slot, marks it and sets marked. Example: slots 0 and 1 used, slot 2
// free, so it returns 2. When the table is full it returns 0 with marked false, so the caller must
// not free slot 0 later.
int AllocateFileID(EngineContext& context, bool& marked) {
    // Guarantees that every index the scan can reach lies inside UsedIDs.
    static_assert(std::tuple_size_v<decltype(context.UsedIDs)> >= kFileIdTableSize, "every identifier has a slot");
    for (int id = 0; id < kFileIdTableSize; ++id)
        if (!context.UsedIDs[static_cast<std::size_t>(id)]) {
            context.UsedIDs[static_cast<std::size_t>(id)] = 1;
            marked = true;
            return id;
        }
    marked = false;
    return 0;
}

namespace {
// Whether the identifier table was cleared for the configuration being loaded.
struct FileIdLoadState {
    // Set by the first Loaded call in a context, so the table is cleared only once per loaded
    // configuration.
    bool cleared = false;
};
}  // namespace

// ---------------------------------------------------------------- creation

TCustomInstallFile::TCustomInstallFile(TComponentOwner& owner) : TFileRelated(owner) {
    ProcessWithContainer = true;
    Include = true;
    SetNet(false);
}

TCustomInstallFile::TCustomInstallFile(TComponentOwner& owner, const std::string& sourcePath)
    : TCustomInstallFile(owner) {
    // Called before any container is set, so the setters find no container and skip the duplicate
    // check.
    InitFromPath(sourcePath);
}

TCustomInstallFile::TCustomInstallFile(TComponentOwner& owner, TInstallContainer* container,
                                       const std::string& sourcePath)
    : TCustomInstallFile(owner) {
    InitFromPath(sourcePath);
    // The container is set after the name and folder, so SetContainer checks duplicates against
    // both.
    SetContainer(container);
}

void TCustomInstallFile::InitFromPath(const std::string& sourcePath) {
    // Example: "C:\src\a.dll" sets the folder to "C:\src" and the name to "a.dll". SetFileName
    // also copies the name into DestName and refreshes the help and ActiveX flags.
    SetIncludeFromDir(RemoveBackslash(platform::ExtractFilePath(sourcePath)));
    SetFileName(platform::ExtractFileName(sourcePath));
}

void TCustomInstallFile::AfterConstruction() {
    TFileRelated::AfterConstruction();
    // The identifier is taken only after the base construction has finished; a later Loaded or
    // SetUniqueID can replace it.
    uniqueID_ = AllocateFileID(Context(), idMarked_);
    // Joins the list that NoteFilesToWrite walks; BeforeDestruction removes it again.
    Context().GlobalInstallFileList.Add(this);
}

void TCustomInstallFile::BeforeDestruction() {
    EngineContext& context = Context();
    // Frees the slot only if this object marked it, so the shared fallback 0 from a full table
    // stays taken.
    if (idMarked_ && uniqueID_ >= 0 && uniqueID_ < kFileIdTableSize)
        context.UsedIDs[static_cast<std::size_t>(uniqueID_)] = 0;
    idMarked_ = false;
    context.GlobalInstallFileList.Remove(this);
    // Remove returns an index while it still finds this object, so the loop clears every
    // occurrence from the retry list.
    while (context.RetryActiveXList.Remove(this) >= 0) {
    }
    TFileRelated::BeforeDestruction();
}

void TCustomInstallFile::Loaded() {
    EngineContext& context = Context();
    auto& ids = context.Slot<FileIdLoadState>();
    // The first loaded file wipes the marks made by AfterConstruction allocations. After that,
    // each loaded file marks only its own stored identifier.
    if (!ids.cleared) {
        // The stored identifiers are what counts once a configuration was read.
        context.UsedIDs.fill(0);
        ids.cleared = true;
    }
    // A stored identifier outside the table is left unmarked.
    if (uniqueID_ >= 0 && uniqueID_ < kFileIdTableSize) {
        context.UsedIDs[static_cast<std::size_t>(uniqueID_)] = 1;
        idMarked_ = true;
    }
    TFileRelated::Loaded();
}

void TCustomInstallFile::SetUniqueID(int id) {
    EngineContext& context = Context();
    // The old slot is freed only if this object marked it. A new in-range identifier marks its
    // slot whether or not another file already holds it.
    if (idMarked_ && uniqueID_ >= 0 && uniqueID_ < kFileIdTableSize)
        context.UsedIDs[static_cast<std::size_t>(uniqueID_)] = 0;
    uniqueID_ = id;
    idMarked_ = id >= 0 && id < kFileIdTableSize;
    if (idMarked_) context.UsedIDs[static_cast<std::size_t>(id)] = 1;
}

// ---------------------------------------------------------------- paths and facts

std::string TCustomInstallFile::DestinationDir() { return GetFullDestDir(); }

// Normalizes the trailing backslash, so "C:\App\" and "C:\App" both give "C:\App\" + destName_.
// The destination name is used here, not the source file name.
std::string TCustomInstallFile::GetDestPath() { return AddBackslash(RemoveBackslash(DestinationDir())) + destName_; }

// Source path as it is read from disk and as it is named inside the archive. Example: folder "src"
// and name "a.dll" give "src\a.dll".
std::string TCustomInstallFile::MemberName() const { return AddBackslash(includeFromDir_) + fileName_; }

std::string TCustomInstallFile::SourceExtension() const { return platform::AsciiUpper(platform::ExtractFileExt(fileName_)); }

// Net files, and files with a version or date overwrite rule, have an archive of their own.
// GetArchiveFilePath, ChooseArchiveForInfo and Extract all use this to pick which archive to use.
bool TCustomInstallFile::HasOwnArchive() const {
    return NetLocation() || OverwriteMode == TOverwriteType::owVersion || OverwriteMode == TOverwriteType::owDate ||
           OverwriteMode == TOverwriteType::owVersionDate;
}

void TCustomInstallFile::BlankDestination() const { throw IECustomInstallFile(kBlankDestination, {Name()}); }

void TCustomInstallFile::BlankArchive() const { throw IECustomInstallFile(kBlankArchive, {fileName_}); }

std::string TCustomInstallFile::GetArchiveFilePath() {
    EngineContext& context = Context();
    const TDistributeType type = GetDistributeType(context);
    // dtWeb always takes the net branch and dtTraditional never does. Any other distribution type
    // takes it only when Net() is set.
    const bool netFile = type == dtWeb || (type != dtTraditional && Net());
    // Local copies are chosen only during a run or the install pass. The file's own copy comes
    // first, then its container's, and otherwise the base path.
    if (netFile && (IsInstallRunning(context) || state_ == ifsInstall)) {
        if (HasOwnArchive()) {
            const std::string own = LocalCopy(*this);
            if (!own.empty()) return own;
        }
        if (auto* container = dynamic_cast<TFileContainer*>(Container())) {
            const std::string shared = LocalCopy(*container);
            if (!shared.empty()) return shared;
        }
    }
    return TFileRelated::GetArchiveFilePath();
}

NetFileEntry TCustomInstallFile::NetEntry() const {
    // The 64-bit size is clamped to int32. Example: a 5 GB file is recorded as INT32_MAX.
    return {static_cast<std::int32_t>(std::clamp<std::int64_t>(unpackedSize_, INT32_MIN, INT32_MAX)), fileDateTime_,
            NetRecordName(Name()), version_};
}

// ---------------------------------------------------------------- property rules

void TCustomInstallFile::CheckDuplicate(TInstallContainer* container, const std::string& dir,
                                        const std::string& fileName) {
    // Only file containers are searched; any other container passes without a check.
    auto* files = dynamic_cast<TFileContainer*>(container);
    if (!files) return;
    const std::string path = AddBackslash(dir) + fileName;
    TCustomInstallFile* other = files->FindFileByPath(path);
    // Finding this very file is allowed, so setting a file's own path again does not throw.
    if (other && other != this) throw IEfcDuplicateFile("There is already a file with the name :%s", {path});
}

void TCustomInstallFile::SetContainer(TInstallContainer* container) {
    // While loading, stored values are taken as they are: no container-type check, no duplicate
    // check, no defaults.
    if (!IsLoading() && container != Container()) {
        if (container && !container->IsFileContainer())
            throw IECustomInstallFile(
                "The following TInstallFile component %s requires the Container property to be a component "
                "descended from the TFileContainer component",
                {Name()});
        CheckDuplicate(container, includeFromDir_, fileName_);
    }
    TFileRelated::SetContainer(container);
    // Reapplies the file-type destination once the base has stored the container.
    if (!IsLoading()) ApplyFileTypeDefaults();
}

void TCustomInstallFile::SetFileName(const std::string& fileName) {
    // While loading, only the name is stored: DestName, the help and ActiveX flags, and the
    // defaults are left alone.
    if (IsLoading()) {
        fileName_ = fileName;
        return;
    }
    // Setting the same name does nothing, so a destination name the user changed is not reset.
    if (fileName == fileName_) return;
    // The duplicate check uses the new name before it is stored, so a throw leaves the old name in
    // place.
    if (Container()) CheckDuplicate(Container(), includeFromDir_, fileName);
    fileName_ = fileName;
    // A blank name keeps the old destination name.
    if (!platform::IsBlank(fileName)) SetDestName(fileName);
    SourceChanged();
    ApplyFileTypeDefaults();
}

void TCustomInstallFile::SetIncludeFromDir(const std::string& dir) {
    if (IsLoading()) {
        includeFromDir_ = dir;
        return;
    }
    if (dir == includeFromDir_) return;
    // Same rule as SetFileName: the new folder is checked together with the current name before
    // anything changes.
    if (Container()) CheckDuplicate(Container(), dir, fileName_);
    includeFromDir_ = dir;
    SourceChanged();
    ApplyFileTypeDefaults();
}

void TCustomInstallFile::SourceChanged() {
    const std::string ext = SourceExtension();
    // Recomputed from the extension on every source change. Example: changing from a.hlp to a.txt
    // clears RegisterAsHelp.
    RegisterAsHelp = ext == ".HLP" || ext == ".CNT";
    // The OLESelfRegister check reads the source file's version resource, so an unreadable source
    // simply gives false.
    SetActiveX(ext == ".OCX" || IsOLESelfRegister());
}

void TCustomInstallFile::SetDestName(const std::string& destName) {
    destName_ = destName;
    if (!IsLoading()) ApplyFileTypeDefaults();
}

void TCustomInstallFile::SetActiveX(bool activeX) {
    // Only a change from off to on forces the system-wide DLL type, so setting ActiveX again does
    // not undo a type the user chose later.
    const bool turningOn = activeX && !activeX_;
    activeX_ = activeX;
    if (IsLoading()) return;
    if (turningOn) SetFileType(iftSystemWideDLL);
    ApplyFileTypeDefaults();
}

void TCustomInstallFile::SetFileType(TInstallFileType fileType) {
    // While loading, only the type is stored; the overwrite mode and counter flag keep their
    // stored values.
    if (IsLoading()) {
        fileType_ = fileType;
        return;
    }
    if (fileType == fileType_) return;
    fileType_ = fileType;
    // Both DLL types switch to the version-then-date rule. The vendor-shared and system-wide types
    // also turn the shared counter on. Switching back to another type clears neither setting.
    switch (fileType) {
        case iftJustADLL:
        case iftApplicationSpecificDLL: OverwriteMode = TOverwriteType::owVersionDate; break;
        case iftVendorSharedDLL:
        case iftSystemWideDLL:
            UpdateDLLCounter = true;
            OverwriteMode = TOverwriteType::owVersionDate;
            break;
        default: break;
    }
    ApplyFileTypeDefaults();
}

// The kind of a file decides where it goes: after every setter of the
// property rules, not only when the kind changes.
void TCustomInstallFile::ApplyFileTypeDefaults() {
    // Normal files and plain DLLs keep whatever destination the user set.
    if (fileType_ == iftNormal || fileType_ == iftJustADLL) return;
    TStandardPathSpecList& list = StandardPathSpecList(Context());
    // The base setters: these defaults must not start the rules again.
    switch (fileType_) {
        case iftApplicationSpecificDLL:
            // Example: an application-specific DLL goes to the main install folder with dir
            // "\System", and a system-wide DLL goes straight into the system folder.
            TFileRelated::SetDestDirType(list.FindByClass<TpsMainInstall>());
            TFileRelated::SetDestDir("\\System");
            break;
        case iftVendorSharedDLL:
            TFileRelated::SetDestDirType(list.FindByClass<TpsCommonFiles>());
            TFileRelated::SetDestDir("\\System");
            break;
        case iftSystemWideDLL:
            TFileRelated::SetDestDirType(list.FindByClass<TpsSystem>());
            TFileRelated::SetDestDir("");
            break;
        default: break;
    }
}

void TCustomInstallFile::SetDestDir(const std::string& destDir) {
    // For the three placed DLL types, a dir the user sets is replaced at once by the type's own
    // dir.
    TFileRelated::SetDestDir(destDir);
    if (!IsLoading()) ApplyFileTypeDefaults();
}

void TCustomInstallFile::SetDestDirType(TCustomPathSpecifier* specifier) {
    // Compared before the base stores the new specifier; otherwise it would always be unchanged.
    const bool changed = specifier != DestDirType();
    TFileRelated::SetDestDirType(specifier);
    if (IsLoading()) return;
    const std::string ext = SourceExtension();
    // For program and library extensions only: a Windows or BDE DLL specifier sets the
    // version-then-date rule, and a System specifier turns the file into a system-wide DLL, which
    // reapplies its defaults itself.
    if (changed && (ext == ".DLL" || ext == ".OCX" || ext == ".BLL" || ext == ".EXE")) {
        if (dynamic_cast<TpsWindow*>(specifier) || dynamic_cast<TpsBDEDLL*>(specifier))
            OverwriteMode = TOverwriteType::owVersionDate;
        else if (dynamic_cast<TpsSystem*>(specifier))
            SetFileType(iftSystemWideDLL);
    }
    ApplyFileTypeDefaults();
}

bool TCustomInstallFile::IsOLESelfRegister() {
    std::optional<VersionBlock> block;
    try {
        block = ReadVersionBlock(platform::Files().HostPath(MemberName()));
    } catch (const platform::Exception&) {
        return false;
    }
    if (!block) return false;
    // The first four bytes hold two little-endian 16-bit values, language then code page. Example:
    // bytes 01 02 03 04 give 0x0201 and 0x0403, so the string table "02010403" is searched.
    auto translation = block->Value("\\VarFileInfo\\Translation");
    if (!translation || translation->size() < 4) return false;
    const unsigned language = (*translation)[0] | ((*translation)[1] << 8);
    const unsigned codePage = (*translation)[2] | ((*translation)[3] << 8);
    // Room for eight hex digits plus the terminator.
    char table[9];
    std::snprintf(table, sizeof table, "%04X%04X", language, codePage);
    return block->Text("\\StringFileInfo\\" + std::string(table) + "\\OLESelfRegister").has_value();
}

// ---------------------------------------------------------------- passes

void TCustomInstallFile::SetState(TInstallFileState state) {
    // Runs the pass at once; each pass sets state_ for ReportStatus, and state_ is always back to
    // ifsNone afterwards.
    switch (state) {
        case ifsCompress: CompressFile(); break;
        case ifsInstall: Install(); break;
        case ifsCopying: CopyToDestination(); break;
        case ifsNone: break;
    }
    state_ = ifsNone;
}

// Raised from the compressor's OnAborted, so a compressor abort unwinds the pass as EAIUserAbort.
void TCustomInstallFile::AbortOperation() { throw EAIUserAbort(); }

void TCustomInstallFile::CompressFile() {
    TTmslCompress& compressor = *Context().GlobalCompressor;
    state_ = ifsCompress;
    // The handlers are set on the shared global compressor; this end step clears them so they no
    // longer call into this file after the pass.
    PassEnd end(*this, [&] {
        compressor.OnStatus = nullptr;
        compressor.OnAborted = nullptr;
        state_ = ifsNone;
    });
    try {
        if (OnBeforeCompress) OnBeforeCompress(*this);
        SendStatus(*this, scBeforeCompress, this);
        std::string archive = GetArchiveFilePath();
        // A file without an archive of its own packs into its container's.
        if (platform::IsBlank(archive) && Container() && Container()->IsFileRelated())
            archive = Container()->GetArchiveFilePath();
        // Still blank after the container fallback, so an IECustomInstallFile is thrown.
        if (platform::IsBlank(archive)) BlankArchive();
        // A file that is not included still fires the before-compress event and status, but
        // nothing is packed.
        if (Include) {
            platform::Files().ForceDirectories(platform::ExtractFileDir(archive));
            compressor.SetCompressedFile(archive);
            compressor.OnAborted = [this](TTmslCompress&) { AbortOperation(); };
            compressor.OnStatus = [this](TTmslCompress& c, TlzhFileStats& s) { ReportStatus(c, s); };
            compressor.SetFilesToProcess({MemberName()});
            // The unique ID is stored with the member; ReadInfoFromArchive and LiesBeyondFirstDisk
            // later find its header through IndexOfID.
            compressor.Compress(AddToArchive == lzcOnlyAdd, uniqueID_);
            compressedInto_ = archive;
            LogCompressOrder(platform::Format("CompName: %s, File: %s", {Name(), fileName_}));
            if (OnAfterCompress) OnAfterCompress(*this);
            SendStatus(*this, scAfterCompress, this);
        }
    } catch (const platform::EAbort&) {
        // A silent abort ends the pass like a finished one; the caller checks the abort flag.
    }
    end.Finish();
}

void TCustomInstallFile::CopyToDestination() {
    TTmslCompress& compressor = *Context().GlobalCompressor;
    state_ = ifsCopying;
    PassEnd end(*this, [&] {
        compressor.OnStatus = nullptr;
        state_ = ifsNone;
    });
    try {
        if (OnBeforeCopy) OnBeforeCopy(*this);
        SendStatus(*this, scBeforeCopy, this);
        if (Include) {
            const std::string dir = DestinationDir();
            // A blank destination throws before any folder is created.
            if (platform::IsBlank(dir)) BlankDestination();
            platform::Files().ForceDirectories(dir);
            compressor.OnStatus = [this](TTmslCompress& c, TlzhFileStats& s) { ReportStatus(c, s); };
            // The source member is copied without compression, straight to the destination path.
            compressor.CopyFileChecked(MemberName(), GetDestPath());
            if (OnAfterCopy) OnAfterCopy(*this);
            SendStatus(*this, scAfterCopy, this);
        }
    } catch (const platform::EAbort&) {
        // A silent abort ends the pass like a finished one; the caller checks the abort flag.
    }
    end.Finish();
}

void TCustomInstallFile::ReadInfoFromFile() {
    const std::string path = MemberName();
    auto& files = platform::Files();
    std::optional<platform::TDateTime> date;
    std::int64_t size = -1;
    try {
        // The size comes from an opened stream, so a file that exists but cannot be opened fails
        // here too.
        platform::FileStream stream = files.Open(path, platform::FileMode::Read);
        size = stream.Size();
        date = files.FileDateTime(path);
    } catch (const platform::Exception&) {
        size = -1;
    }
    // -1 and an empty date mark failure; either one throws with the source path.
    if (size < 0 || !date)
        throw IECustomInstallFile("Could not open or find the following file when trying to read the Size, Date, and Version :%s",
                                  {path});
    unpackedSize_ = size;
    fileDateTime_ = *date;
    // Keeps at most 20 characters of the version string.
    version_ = FileVersionOf(path).substr(0, 20);
}

std::string TCustomInstallFile::ChooseArchiveForInfo(bool& readIt) {
    // readIt turns false only when the container has no local copy yet. ReadInfoFromArchive then
    // returns quietly instead of failing.
    readIt = true;
    const TDistributeType type = GetDistributeType(Context());
    // In traditional distribution, and for non-net files of traditional-net distribution, the base
    // archive path is used.
    if (type == dtTraditional || (type == dtTraditionalNet && !Net())) return TFileRelated::GetArchiveFilePath();
    if (HasOwnArchive()) {
        const std::string own = LocalCopy(*this);
        if (!own.empty()) return own;
    }
    auto* container = dynamic_cast<TFileContainer*>(Container());
    if (!container)
        throw IECustomInstallFile(
            "%s cannot perform ReadInfoFromArchive because either no container is assigned or the container is "
            "not TFileContainer",
            {Name()});
    const std::string shared = LocalCopy(*container);
    if (shared.empty()) readIt = false;
    return shared;
}

bool TCustomInstallFile::UseGlobalCompressor() {
    TInstallContainer* install = GlobalInstallComponent(Context());
    // Compared without regard to case; true only when this file's archive is the main install
    // component's archive.
    return install && platform::SameNameIgnoringCase(GetArchiveFilePath(), install->GetArchiveFilePath());
}

void TCustomInstallFile::ReadInfoFromArchive() {
    EngineContext& context = Context();
    // During a run, header info is read only once; outside a run, every call reads it again.
    if (IsInstallRunning(context) && infoRead_) return;
    bool readIt = true;
    const std::string archive = ChooseArchiveForInfo(readIt);
    if (!readIt) return;
    if (platform::IsBlank(archive)) BlankArchive();
    TInstallContainer* install = GlobalInstallComponent(context);
    std::unique_ptr<TTmslCompress> own;
    TTmslCompress* compressor = context.GlobalCompressor.get();
    // Any other archive gets a private compressor, so the archive the global compressor has open
    // stays untouched.
    if (!install || !platform::SameNameIgnoringCase(archive, install->GetArchiveFilePath())) {
        own = std::make_unique<TTmslCompress>();
        compressor = own.get();
    }
    compressor->SetCompressedFile(archive);
    // The header is found by the unique ID that CompressFile stored with the member.
    const int index = compressor->IndexOfID(uniqueID_);
    const TFileHeader& header = compressor->Headers().FileHeaders(index);
    packedSize_ = header.PackedSize;
    fileDateTime_ = header.FileDate;
    unpackedSize_ = header.UnpackedSize;
    version_ = header.Version;
    infoRead_ = true;
}

// ---------------------------------------------------------------- install

void TCustomInstallFile::Install() {
    // Per-install flags are reset, so a file installed a second time does not carry over the last
    // run's decisions.
    tempName_ = false;
    extractName_.clear();
    willWrite_ = false;
    installedHere_ = false;
    countWithLog_ = false;
    try {
        SendStatus(*this, scBeforeInstall, this);
        if (OnBeforeInstall) OnBeforeInstall(*this);
    } catch (const platform::EAbort&) {
        SendStatus(*this, scSkipped, this);
        return;
    }
    if (platform::IsBlank(DestinationDir())) BlankDestination();
    const std::string dest = GetDestPath();
    // Also read later by IncrementSharedDLLCount to choose the counter's starting value.
    destExisted_ = platform::Files().FileExists(dest);
    if (destExisted_) RemoveAbandonedParts(dest);
    // Every overwrite rule writes a file that is not there.
    const int decision =
        destExisted_ ? CompareHeaderForOverwrite(version_, dest, OverwriteMode, fileDateTime_) : kOverwriteWrite;
    // A comparison that fails also writes the file.
    bool write = decision == kOverwriteFailed || decision == kOverwriteWrite;
    // A file an earlier install left that the user changed since is the
    // user's now: kept, named to the user, and logged as found, never as
    // this install's.
    const bool changed = destExisted_ && ChangedByUser(dest);
    if (changed) {
        if (write) LogInstallOrder(platform::Format("Kept %s: changed since it was installed", {dest}));
        write = false;
        // Collected so the run can name every kept file to the user.
        Context().KeptChangedFiles.push_back(dest);
    }
    // When the file goes into the product's log, its counter rise waits for WriteUninstallEntries,
    // in the same save as its log entry.
    countWithLog_ = UpdateDLLCounter && Uninstall && !ProductKey(Context()).empty();
    // Only files this run creates are noted as placed; a file that was already there is not.
    if (countWithLog_ && write && !destExisted_) NotePlacing(dest);
    if (write) {
        try {
            ReplaceLockedFile();
        } catch (const platform::EAbort&) {
            // An abort while the locked file is being handled keeps the old file instead of
            // stopping the install.
            write = false;
            willWrite_ = false;
        }
    }
    // Example: the decision is kOverwriteSame and the user changed nothing, so nothing is written,
    // Keep runs, and the log still records the file's stamp as this install's.
    installedHere_ = !changed && (write || decision == kOverwriteSame);
    if (write)
        Extract();
    else
        Keep();
}

void TCustomInstallFile::Process() {
    // When ProcessAhead already ran, the normal pass skips this file once and clears the flag, so
    // the file is processed once.
    if (processedAhead_) {
        processedAhead_ = false;
        return;
    }
    TFileRelated::Process();
}

void TCustomInstallFile::ProcessAhead() {
    // Its containers decide whether it is installed, as in their pass,
    // though none of them has been processed yet.
    for (TInstallContainer* container = Container(); container;) {
        // Any excluded container up the chain means the file is not processed ahead.
        if (!container->IsIncluded()) return;
        auto* object = dynamic_cast<TInstallObject*>(container);
        container = object ? object->Container() : nullptr;
    }
    // Calls the TInstallContainer version directly, skipping this class's Process and its
    // processedAhead_ check.
    TInstallContainer::Process();
    processedAhead_ = true;
}

bool TCustomInstallFile::LiesBeyondFirstDisk() {
    TTmslCompress* compressor = Context().GlobalCompressor.get();
    try {
        // True only for a file in the global compressor's spanned archive whose last disk is above
        // 1; any error gives false.
        if (!compressor || !UseGlobalCompressor() || !compressor->Headers().Spanned) return false;
        return compressor->Headers().FileHeaders(compressor->IndexOfID(uniqueID_)).LastDisk > 1;
    } catch (const std::exception&) {
        return false;  // the extraction says what is wrong with the archive
    }
}

void TCustomInstallFile::NotePlacing(const std::string& dest) {
    const std::string key = ProductKey(Context()) + kPlacing;
    // Upper-cased to match the lookups in IncrementSharedDLLCount and DropNote.
    const std::string name = platform::AsciiUpper(dest);
    if (HasNote(key, name)) return;
    // The key and its note in one save: the note is on disk before the file is.
    platform::RegistryStore::Batch batch(platform::Registry(), platform::RegRoot::LocalMachine);
    RegWriteString(kMachine, key, name, "1");
    if (!batch.Commit())
        throw EIRCannotWriteValue(
            platform::Format("Cannot install into registry. Key: %s Ident: %s Value %s", {key, name, "1"}));
}

void TCustomInstallFile::Keep() {
    // A kept file goes through the same after-install steps, so it is still counted, registered
    // for help and registered as ActiveX.
    SendStatus(*this, scKept, this);
    AfterInstallSteps();
    if (OnAfterInstall) OnAfterInstall(*this);
    SendStatus(*this, scAfterInstall, this);
    TFileRelated::Install();
}

void TCustomInstallFile::Extract() {
    EngineContext& context = Context();
    std::string recorded;
    // A recorded local file is adopted, so GetArchiveFilePath finds it during extraction.
    if (FindRecordedLocalFile(recorded)) LocalArchivePath = recorded;
    const TDistributeType type = GetDistributeType(context);
    const bool netInstall = type != dtTraditional && (Net() || type == dtWeb);
    std::unique_ptr<TTmslCompress> own;
    TTmslCompress* compressor = nullptr;
    // A net install downloads the file's own archive, or its container's archive when that is not
    // yet available.
    if (netInstall) {
        if (HasOwnArchive()) {
            Download();
        } else if (auto* container = dynamic_cast<TFileContainer*>(Container());
                   container && !container->IsArchiveAvailable()) {
            container->Download();
        }
    }
    // The global compressor is used only for a non-net install from the main archive; any other
    // case uses a private compressor freed when Extract returns.
    if (!netInstall && UseGlobalCompressor()) {
        compressor = context.GlobalCompressor.get();
    } else {
        own = std::make_unique<TTmslCompress>();
        compressor = own.get();
    }
    ExtractWith(*compressor);
}

void TCustomInstallFile::ExtractWith(TTmslCompress& compressor) {
    EngineContext& context = Context();
    LogInstallOrder(platform::Format("CompName: %s, File: %s", {Name(), fileName_}));
    state_ = ifsInstall;
    // A failed pass-end message stops the rest of the install like an abort.
    PassEnd end(
        *this,
        [&] {
            compressor.OnNewDisk = nullptr;
            compressor.OnStatus = nullptr;
            compressor.OnAborted = nullptr;
            // An abort on a private compressor is passed on to the global one, so the files that
            // follow stop too.
            if (compressor.Abort && context.GlobalCompressor) context.GlobalCompressor->Abort = true;
            state_ = ifsNone;
        },
        [&] {
            if (context.GlobalCompressor) context.GlobalCompressor->Abort = true;
        });
    const std::string dir = DestinationDir();
    platform::Files().ForceDirectories(dir);
    const std::string archive = GetArchiveFilePath();
    if (platform::IsBlank(archive)) BlankArchive();
    compressor.SetCompressedFile(archive);
    compressor.ExtractDirectory = dir;
    compressor.DestinationName = ExtractName();
    // Written or not was decided above; the archive replaces the file
    // through a temporary file, so a failed extraction keeps the old one.
    compressor.Overwrite = TOverwriteType::owAlways;
    compressor.OnAborted = [this](TTmslCompress&) { AbortOperation(); };
    compressor.OnNewDisk = [this](TTmslCompress& c, int disk, std::string& path) { AskForDisk(c, disk, path); };
    compressor.OnStatus = [this](TTmslCompress& c, TlzhFileStats& s) { ReportStatus(c, s); };
    compressor.SetFilesToProcess({MemberName()});
    compressor.Extract();
    // A file extracted under a temporary name is renamed over the destination at the next start.
    if (tempName_) RegisterDelayedReplace();
    AfterInstallSteps();
    if (OnAfterInstall) OnAfterInstall(*this);
    SendStatus(*this, scAfterInstall, this);
    TFileRelated::Install();
    end.Finish();
}

void TCustomInstallFile::ReplaceLockedFile() {
    if (OnReplacing) OnReplacing(*this);
    BroadcastMessage(this, imReplacingFile, this);
    SendStatus(*this, scReplacing, this);
    // Set before the held check, so a file that is free to replace is marked as written as well.
    willWrite_ = true;
    auto& files = platform::Files();
    const std::string dest = GetDestPath();
    // A destination that may be replaced is replaced by the extraction itself.
    if (!files.FileExists(dest) || !IsHeld(dest, RunningPrograms(Context()))) return;
    tempName_ = true;
    const std::string dir = AddBackslash(RemoveBackslash(DestinationDir()));
    for (int n = 1; n <= kTemporaryNameTries; ++n) {
        // Example: "lib.dll" is held and "lib.1" exists, so "lib.2" becomes the extract name.
        const std::string candidate = platform::ChangeFileExt(destName_, "." + std::to_string(n));
        if (!files.FileExists(dir + candidate)) {
            extractName_ = candidate;
            return;
        }
    }
    throw IECustomInstallFile("%s cannot find a free temporary name for %s", {Name(), dest});
}

void TCustomInstallFile::RegisterDelayedReplace() {
    TInstallEngine* install = GlobalInstallEngine(Context());
    const std::string dest = GetDestPath();
    const std::string shortDest = GetShortPathName(dest);
    const std::string tempLong = AddBackslash(RemoveBackslash(DestinationDir())) + extractName_;
    const std::string tempPath = platform::ExtractFilePath(shortDest) + extractName_;
    // When GetWindowsVersion returns 1, the rename goes into WININIT.INI's Rename section using
    // short names, and a restart is requested.
    if (GetWindowsVersion() == 1) {
        platform::IniFile wininit(platform::Files().HostPath(AddBackslash(GetWindowsDir()) + "WININIT.INI"));
        wininit.WriteString("Rename", shortDest, tempPath);
        if (install) install->SetReboot(true);
        return;
    }
    if (install) install->SetReboot(true);
    // Otherwise the rename is registered with MoveFileDelayUntilReboot. When there is no install
    // engine, nothing further is tried after that call.
    if (platform::MoveFileDelayUntilReboot(tempLong, dest, true) || !install) return;
    // The rename service failed: a batch file run at the next start does it.
    const std::string batch = CreateTempFileWithExt(".bat");
    {
        platform::FileStream out = platform::Files().Open(batch, platform::FileMode::Create);
        // The batch erases the short-named destination, then moves the temporary file into its
        // place.
        const std::string text = "erase \"" + shortDest + "\"\r\nmove \"" + tempPath + "\" \"" + shortDest + "\"\r\n";
        out.WriteBuffer(text.data(), text.size());
    }
    // The batch is recorded as unfinished and also registered to run once at the next start; a
    // failed registration throws.
    install->AddUnfinished(batch, 1);
    if (!AddRunOnceEntry("TamselBatFile", batch, true))
        throw IECustomInstallFile(
            "%s cannot register a routine in the register to move the files after the computer is reboot", {Name()});
}

void TCustomInstallFile::AfterInstallSteps() {
    EngineContext& context = Context();
    if (RegisterAsHelp)
        RegWriteString(kMachine, "\\SOFTWARE\\Microsoft\\Windows\\Help", platform::AsciiUpper(destName_), DestinationDir());
    // A file the log will list is counted in the save of its log entry.
    if (UpdateDLLCounter && !countWithLog_ && !IncrementSharedDLLCount())
        throw IECustomInstallFile("Cannot update the DLL count for the following file :%s:", {fileName_});
    TInstallEngine* install = GlobalInstallEngine(context);
    // A file waiting for its rename is recorded as unfinished, and its ActiveX registration waits
    // for ResumeAfterReboot.
    if (tempName_ && install) {
        install->AddUnfinished(Name(), 0);
    } else if (activeX_) {
        try {
            RegisterActiveX();
        } catch (const platform::Exception&) {
            // Registration errors are rethrown only when RaiseActiveXErrors is set; otherwise the
            // file joins the retry list once.
            if (context.RaiseActiveXErrors) throw;
            if (context.RetryActiveXList.IndexOf(this) < 0) context.RetryActiveXList.Add(this);
        }
    }
}

bool TCustomInstallFile::IncrementSharedDLLCount() {
    // Another setup running at the same time counts between our read and write otherwise.
    platform::RegistryStore::UpdateLock update(platform::Registry(), platform::RegRoot::LocalMachine);
    TtmslRegistry registry;
    registry.SetRootKey(platform::RegRoot::LocalMachine);
    // Opens the SharedDLLs key, creating it if needed; failure throws.
    if (!registry.OpenKey("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs", true))
        throw IECustomInstallFile(
            "Could not open the key SharedDLLs key in the registry. File component %s. GetLastError return: %d",
            {Name(), 0});
    const std::string longPath = GetDestPath();
    // A counter stored under the short path is updated there. Otherwise the long path holds it.
    const std::string shortPath = GetShortPathName(longPath);
    // The uses a stopped uninstall of this product counted off while its log
    // kept their entries: the next uninstall counts them off again. Taken
    // back only with the note, in the save of the log entry.
    const std::string key = ProductKey(Context());
    const std::string upper = platform::AsciiUpper(longPath);
    const bool released = countWithLog_ && HasNote(key + kReleased, upper);
    // Example: a released note and 2 logged entries give 3 uses, so a stored 4 becomes 7.
    int uses = 1 + (released ? LoggedEntries(key, upper) : 0);
    auto counted = [&](std::int32_t count) {
        for (; uses > 0; --uses) count = CountedOnce(count);
        return count;
    };
    if (registry.ValueExists(shortPath)) {
        try {
            const std::int32_t count = registry.ReadInteger(shortPath);
            registry.WriteInteger(shortPath, counted(count));
            // An existing numeric short-path counter is updated and the long path is never
            // touched.
            return true;
        } catch (const platform::ERegistryException&) {
            // A counter that is not a number starts again below.
        }
    }
    // A file that was there before, uncounted, has an earlier owner besides
    // this product; one this product placed or counted before is its own.
    const bool placed = !key.empty() && HasNote(key + kPlacing, upper);
    // Example: the file existed with no placing or released note and no counter, so the count
    // starts at 1 and 2 is written. A file this product placed starts at 0, and 1 is written.
    std::int32_t count = destExisted_ && !placed && !released ? 1 : 0;
    try {
        // A long-path counter that already exists replaces that starting value; a non-numeric one
        // restarts at 0.
        if (registry.ValueExists(longPath)) count = registry.ReadInteger(longPath);
    } catch (const platform::ERegistryException&) {
        count = 0;
    }
    registry.WriteInteger(longPath, counted(count));
    return true;
}

// ---------------------------------------------------------------- self-registration

void TCustomInstallFile::RegisterActiveX() {
    // Programs register by running with /REGSERVER; anything else registers through
    // DllRegisterServer.
    if (SourceExtension() == ".EXE")
        RegisterActiveXProgram();
    else
        RegisterActiveXLibrary();
}

namespace {
// Runs body inside the destination directory, then goes back; failures of
// either change are ignored.
template <typename Body>
void InDirectory(const std::string& dir, Body body) {
    auto& files = platform::Files();
    // The folder is restored both after a normal return and after a throw; a failed entry into dir
    // is ignored.
    const std::string previous = files.CurrentDir();
    try {
        files.SetCurrentDir(dir);
    } catch (const platform::Exception&) {
        // A folder that cannot be entered leaves the body in the current one.
    }
    try {
        body();
    } catch (...) {
        files.SetCurrentDir(previous);
        throw;
    }
    files.SetCurrentDir(previous);
}
}  // namespace

void TCustomInstallFile::RegisterActiveXLibrary() {
    const std::string dir = DestinationDir();
    const std::string path = GetDestPath();
    // A blank folder or a missing destination file is reported through BlankDestination.
    if (platform::IsBlank(dir) || !platform::Files().FileExists(path)) BlankDestination();
    InDirectory(dir, [&] {
        SelfRegistration library;
        if (!library.Load(path))
            throw IECustomInstallFile(
                "Could not register the ActiveX component, %s, because the LoadLibrary(%s) procedure returned a "
                "value of 0. The file component is %s. The following value is the value of the GetLastError "
                "function: %d",
                {path, path, Name(), library.LastError()});
        if (!library.HasRegisterServer())
            throw IECustomInstallFile(
                "Could not register the ActiveX component, %s, because the DllRegisterServer function could not be "
                "found. The file component is %s. The following value is the value of the GetLastError function: %d",
                {path, Name(), library.LastError()});
        const int result = library.CallRegisterServer();
        // Any nonzero return from DllRegisterServer counts as failure and is reported with its
        // value.
        if (result != 0)
            throw IECustomInstallFile(
                "Could not register the ActiveX component, %s, because the DllRegisterServer function returned a "
                "value of %d. The file component is %s",
                {path, result, Name()});
    });
}

void TCustomInstallFile::RegisterActiveXProgram() {
    const std::string dir = DestinationDir();
    const std::string path = GetDestPath();
    if (platform::IsBlank(dir) || !platform::Files().FileExists(path)) BlankDestination();
    InDirectory(dir, [&] {
        // Through the self-registration stand-in: a Windows program never runs on the host.
        int lastError = 0;
        // A result below 32 counts as failure, matching the WinExec rule the message names.
        if (RunServerProgram(path, "/REGSERVER", lastError) < 32)
            throw IECustomInstallFile(
                "Could not register the ActiveX component, %s, because the WinExec(%s,SW_HIDE) function returned a "
                "value < 32. The file component is %s. The following value is the value of the GetLastError "
                "function: %d",
                {path, path + " /REGSERVER", Name(), lastError});
    });
}

void TCustomInstallFile::ResumeAfterReboot() {
    // Does the ActiveX registration that AfterInstallSteps put off for a file waiting on its
    // rename.
    if (activeX_) RegisterActiveX();
}

// ---------------------------------------------------------------- disks and progress

void TCustomInstallFile::AskForDisk(TTmslCompress& compressor, int disk, std::string& path) {
    TDiskParameter parameter;
    parameter.DiskNumber = disk;
    parameter.Path = RemoveBackslash(platform::ExtractFileDir(GetArchiveFilePath()));
    // A handler can set Tag to say it has dealt with the disk; Tag is cleared before the handlers
    // run and again on every way out.
    Tag = 0;
    try {
        if (OnNewDisk) OnNewDisk(*this, disk, parameter.Path);
        TList list{this, &parameter};
        BroadcastMessage(this, imChangeDisk, &list);
        SendStatus(*this, scNewDisk, &list);
        // With no OnNewDisk handler and Tag still 0, the user is prompted; cancelling sets the
        // compressor's Abort.
        if (!OnNewDisk && Tag == 0)
            if (!Services().PromptForDisk(TranslateFmt("Please insert disk #%d", {disk}))) compressor.Abort = true;
    } catch (...) {
        Tag = 0;
        throw;
    }
    Tag = 0;
    // Handlers may change parameter.Path; the result is returned without a trailing backslash.
    path = RemoveBackslash(parameter.Path);
}

void TCustomInstallFile::ReportStatus(TTmslCompress&, TlzhFileStats& stats) {
    TFileStatusParameter parameter = FileStatusFromStats(stats, fileName_);
    if (OnStatus) OnStatus(*this, parameter.FilePercent, parameter.TotalPercent);
    BroadcastMessage(this, imFileStatus, &parameter);
    TList list{this, &parameter};
    // The kind of progress status follows the running pass; ifsNone sends none.
    switch (state_) {
        case ifsCompress: SendStatus(*this, scCompressProgress, &list); break;
        case ifsInstall: SendStatus(*this, scInstallProgress, &list); break;
        case ifsCopying: SendStatus(*this, scCopyProgress, &list); break;
        case ifsNone: break;
    }
}

// ---------------------------------------------------------------- uninstall records

void TCustomInstallFile::WriteUninstallEntries(const std::string& registryKey) {
    // The file's count, its log entry and the end of its notes are one save:
    // a run killed anywhere counts the file once with its entry, or not at all.
    platform::RegistryStore::Batch batch(platform::Registry(), platform::RegRoot::LocalMachine);
    const std::string target = AddBackslash(RemoveBackslash(DestinationDir())) + destName_;
    if (countWithLog_) {
        // Here the counter rise put off in Install happens inside the batch, together with the log
        // entry.
        if (!IncrementSharedDLLCount())
            throw IECustomInstallFile("Cannot update the DLL count for the following file :%s:", {fileName_});
        const std::string key = ProductKey(Context());
        // Both notes are dropped inside the batch; a failure throws, and the batch is never
        // committed.
        if (!DropNote(key + kPlacing, platform::AsciiUpper(target)) || !DropNote(key + kReleased, platform::AsciiUpper(target)))
            throw IECustomInstallFile("Cannot update the DLL count for the following file :%s:", {fileName_});
    }
    if (activeX_) {
        const std::string key = registryKey + "\\ActiveX";
        // Example: Entries "2" leads to File3 = "path;1" for a program or "path;0" otherwise, then
        // Entries "3". A non-numeric Entries gives File1.
        const int n = platform::ParseCount(RegReadString(kMachine, key, "Entries", "0")).value_or(0) + 1;
        RegWriteString(kMachine, key, "File" + std::to_string(n), target + ";" + (SourceExtension() == ".EXE" ? "1" : "0"));
        RegWriteString(kMachine, key, "Entries", std::to_string(n));
    } else {
        const std::string stamp =
            installedHere_ ? FileStamp(AddBackslash(RemoveBackslash(DestinationDir())) + ExtractName()) : kFoundStamp;
        if (!AddUninstallFile(registryKey, target, stamp))
            throw IECustomInstallFile("Could not write the uninstall entry of the following file :%s:", {fileName_});
    }
    // The rest of the file's log data joins the same batch before it is committed.
    WriteWithLogEntry(registryKey);
    if (!batch.Commit())
        throw IECustomInstallFile("Could not write the uninstall entry of the following file :%s:", {fileName_});
}

}  // namespace installer
