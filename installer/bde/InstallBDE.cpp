/*
 * Installs the Borland Database Engine as a file container. The constructor picks a file set by
 * the engine version found on the machine, options add drivers to that set or remove them, and a
 * TGrabCall attached to the global install runs PrepareInstall on imPrepareInstall. PrepareInstall
 * finds the current configuration and reuses the registered engine and configuration folders.
 * Install copies the files, registers the engine and merges the shipped template into the
 * configuration through TInstallLibrary. Merge notes under the product's uninstall key are written
 * before the files they cover and ended in registry batches, and WriteUninstallEntries counts the
 * engine's use in the same save as the log entry.
 */
#include "installer/bde/InstallBDE.h"

#include <array>

#include "installer/base/Strings.h"
#include "installer/bde/BDEFileSet.h"
#include "installer/bde/BdeRegistry.h"
#include "installer/bde/BdeText.h"
#include "installer/bde/GrabCall.h"
#include "installer/bde/InstallLibrary.h"
#include "installer/bde/leftovers/MergeLeftovers.h"
#include "installer/components/EngineContext.h"
#include "installer/components/InstallRoot.h"
#include "installer/components/OrderLog.h"
#include "installer/components/StandardPathSpecifiers.h"
#include "installer/components/TamselPath.h"
#include "installer/files/InstallFile.h"
#include "installer/registry/RegistryRoutines.h"
#include "installer/registry/UninstallFiles.h"
#include "installer/install/Install.h"
#include "installer/translator/IException.h"
#include "platform/core/runtime/Count.h"
#include "platform/core/runtime/Format.h"
#include "platform/core/runtime/ScopeExit.h"
#include "platform/core/runtime/Text.h"
#include "platform/windows/registry/RegistryStore.h"
#include "platform/windows/sysroot/SystemRoot.h"
#include "platform/windows/sysroot/WinPath.h"

namespace installer {

using bde::SameText;

namespace {

// The root argument every RegReadString and RegWriteString call here passes.
constexpr int kMachine = 4;
// Marks that no existing configuration was found; it is passed as the existing file to MergeCfg.
constexpr const char* kNoConfigFile = "***";

// Kept in TBDEOption order: entry i names option i, which BDEOptionByName relies on.
constexpr std::array<const char*, kBDEOptionCount> kOptionNames = {
    "bdAccess", "bdAscii",    "bdDBase",    "bdFull",        "bdODBC",   "bdParadox",  "bdSQLEngine", "bdQBEEngine",
    "slDB2",    "slInformix", "slIntrBase", "slMSSQLServer", "slOracle", "slSybaseCT", "slSybaseDB"};

// Holds because the SQL links are the last enumerators, from slDB2 on.
bool IsSQLLink(TBDEOption option) { return option >= slDB2; }

// The name trimmed is not empty and the file can be opened for reading.
bool Opens(const std::string& name) {
    // Any exception from the open counts as "cannot be opened".
    const std::string path = platform::TrimControls(name);
    if (path.empty()) return false;
    try {
        auto file = platform::Files().Open(path, platform::FileMode::Read);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A plain file search: the bare name in the current directory, then each
// directory of the list; the complete path of the first hit, else "".
std::string FileSearch(const std::string& name, const std::vector<std::string>& dirs) {
    auto& files = platform::Files();
    // The bare name comes first, so a hit in the current directory wins; empty directories are
    // skipped.
    std::vector<std::string> candidates{name};
    for (const std::string& dir : dirs)
        if (!dir.empty()) candidates.push_back(AddBackslash(dir) + name);
    for (const std::string& candidate : candidates) {
        try {
            // A candidate whose check throws is skipped; the first one found is returned as an
            // expanded full path.
            if (files.FileExists(candidate)) return files.ExpandFileName(candidate);
        } catch (const std::exception&) {
            // a directory the file layer refuses holds nothing
        }
    }
    return {};
}

// The driver of an SQL-link header: the text after the header's opening up
// to its closing ']', blanks around it removed.
std::string HeaderDriver(const std::string& line, std::size_t start) {
    // Example: "[DB OPEN-ORACLE]" from start 9 is "ORACLE]", which becomes "ORACLE".
    std::string driver = line.substr(start);
    if (!driver.empty() && driver.back() == ']') driver.pop_back();
    return platform::TrimControls(driver);
}

}  // namespace

std::optional<TBDEOption> BDEOptionByName(const std::string& name) {
    // Case is ignored; an unknown name gives nullopt.
    for (int i = 0; i < kBDEOptionCount; ++i)
        if (SameText(kOptionNames[static_cast<std::size_t>(i)], name)) return static_cast<TBDEOption>(i);
    return std::nullopt;
}

// ---------------------------------------------------------------- creation

TInstallBDE::TInstallBDE(TComponentOwner& owner) : TFileContainer(owner) {
    Description = "Borland Database Engine";
    try {
        // "0009" is used when the installed language cannot be read.
        LanguageDLL = GetInstalledLanguageDLL();
    } catch (const std::exception&) {
        LanguageDLL = "0009";
    }
    int version = 2;
    try {
        version = GetInstalledBDEVersion();
    } catch (const std::exception&) {
        // No readable engine on this machine: the 4.0 set.
    }
    fileSet_ = MakeBDEFileSet(version, this);
}

TInstallBDE::~TInstallBDE() = default;

void TInstallBDE::AfterConstruction() {
    TFileContainer::AfterConstruction();
    // The default destination type is psBDEDLL, and the flag notes that it was defaulted.
    StoreDestDirType(StandardPathSpecList(Context()).FindByClassOrNull<TpsBDEDLL>());
    destDirTypeDefaulted_ = true;
    grabCall_ = &Owner().Create<TGrabCall>();
    // Of all the calls the grab call receives, only imPrepareInstall is acted on.
    grabCall_->OnCall = [this](TInstallContainer*, int id, TObject*) {
        if (id == imPrepareInstall) PrepareInstall();
    };
    AttachGrabCall();
    // While the setup is configured, the install library travels with it.
    if (IsDesigning()) {
        if (TCustomInstall* install = GlobalInstall(Context())) {
            const std::string libraryDir = GetTamselPath(false);
            if (libraryDir.empty())
                throw IEInstallBDE(
                    "The directory of the installer library was not found on the library search path, so "
                    "IDAPINST.DLL could not be added to the PresetupFiles of the TInstall component. Add it there "
                    "by hand");
            const std::string library = AddBackslash(libraryDir) + "IDAPINST.DLL";
            std::vector<std::string> files = install->PresetupFiles();
            bool listed = false;
            // Matched by bare file name, ignoring case and path, so the library is added at most
            // once however often this runs.
            for (const std::string& line : files)
                listed = listed || SameText(platform::ExtractFileName(platform::TrimControls(line)), "IDAPINST.DLL");
            if (!listed) files.push_back(library);
            install->SetPresetupFiles(std::move(files));
        }
    }
}

void TInstallBDE::BeforeDestruction() {
    if (TCustomInstall* install = GlobalInstall(Context()); install && !install->IsDestroying()) {
        std::vector<std::string> files = install->PresetupFiles();
        // Drops every line containing IDAPINST.DLL anywhere, in any case, which is broader than
        // the check made when adding.
        std::erase_if(files, [](const std::string& line) {
            return platform::AsciiUpper(line).find("IDAPINST.DLL") != std::string::npos;
        });
        install->SetPresetupFiles(std::move(files));
    }
    if (grabCall_ && !grabCall_->IsDestroying()) {
        // The member is cleared before Free, so it never points at the object being freed.
        TGrabCall* grabCall = grabCall_;
        grabCall_ = nullptr;
        grabCall->Free();
    }
    TFileContainer::BeforeDestruction();
}

void TInstallBDE::Notification(TComponent& removed) {
    TFileContainer::Notification(removed);
    // Keeps grabCall_ from dangling when the grab call is destroyed elsewhere.
    if (&removed == grabCall_) grabCall_ = nullptr;
}

void TInstallBDE::Loaded() {
    TFileContainer::Loaded();
    // A configuration may make the install after this component.
    AttachGrabCall();
}

void TInstallBDE::AttachGrabCall() {
    // Does nothing without a grab call or once it has a container. When no global install exists
    // yet, Loaded and SetContainer try again.
    if (!grabCall_ || grabCall_->Container()) return;
    if (TInstallContainer* install = GlobalInstallComponent(Context())) grabCall_->SetContainer(install);
}

void TInstallBDE::SetContainer(TInstallContainer* container) {
    // Only install groups and file containers are taken as the parent; null or anything else falls
    // back to the global install component.
    if (!container || !(container->IsInstallGroup() || container->IsFileContainer()))
        container = GlobalInstallComponent(Context());
    TFileContainer::SetContainer(container);
    // After the parent changes, the destination type is set back to psBDEDLL.
    SetDestDirType(StandardPathSpecList(Context()).FindByClassOrNull<TpsBDEDLL>());
    AttachGrabCall();
}

// ---------------------------------------------------------------- options

bool TInstallBDE::Option(TBDEOption option) const {
    TBDEFileSet& set = *fileSet_;
    switch (option) {
        case bdAccess: return set.HasAccess();
        case bdAscii: return set.HasASCII();
        case bdDBase: return set.HasDBase();
        case bdFull: return set.HasFull();
        case bdODBC: return set.HasODBC();
        case bdParadox: return set.HasParadox();
        case bdSQLEngine: return set.HasSQLEngine();
        case bdQBEEngine: return set.HasQBEEngine();
        case slDB2: return set.HasDB2();
        case slInformix: return set.HasInformix();
        case slIntrBase: return set.HasInterBase();
        case slMSSQLServer: return set.HasMSSQLServer();
        case slOracle: return set.HasOracle();
        case slSybaseCT: return set.HasSybaseCT();
        case slSybaseDB: return set.HasSybaseDB();
    }
    // Reached only by a value outside the enumerators, which reports false.
    return false;
}

void TInstallBDE::SetOption(TBDEOption option, bool on) {
    // Changes made while loading are ignored.
    if (IsLoading()) return;
    TBDEFileSet& set = *fileSet_;
    switch (option) {
        case bdAccess: on ? set.AddAccess() : set.RemoveAccess(); break;
        case bdAscii: on ? set.AddASCII() : set.RemoveASCII(); break;
        case bdDBase: on ? set.AddDBase() : set.RemoveDBase(); break;
        // Turning bdFull off removes every driver, not only the full set.
        case bdFull: on ? set.AddAllDrivers(true) : set.RemoveAll(); break;
        case bdODBC: on ? set.AddODBC() : set.RemoveODBC(); break;
        case bdParadox: on ? set.AddParadox() : set.RemoveParadox(); break;
        case bdSQLEngine: on ? set.AddSQLEngine() : set.RemoveSQLEngine(); break;
        case bdQBEEngine: on ? set.AddQBEEngine() : set.RemoveQBEEngine(); break;
        case slDB2: on ? set.AddDB2() : set.RemoveDB2(); break;
        case slInformix: on ? set.AddInformix() : set.RemoveInformix(); break;
        case slIntrBase: on ? set.AddInterBase() : set.RemoveInterBase(); break;
        case slMSSQLServer: on ? set.AddMSSQLServer() : set.RemoveMSSQLServer(); break;
        case slOracle: on ? set.AddOracle() : set.RemoveOracle(); break;
        case slSybaseCT: on ? set.AddSybaseCT() : set.RemoveSybaseCT(); break;
        case slSybaseDB: on ? set.AddSybaseDB() : set.RemoveSybaseDB(); break;
    }
    // After any SQL-link change, the entries of the chosen links are read from the registry again;
    // this throws when the drivers key is missing.
    if (IsSQLLink(option)) CaptureSQLLinkEntries();
}

// ---------------------------------------------------------------- children

TCustomInstallFile& TInstallBDE::ConfigFileComponent() const {
    TCustomInstallFile* found = nullptr;
    for (TInstallContainer* child : Helpers()) {
        auto* file = dynamic_cast<TCustomInstallFile*>(child);
        // Matched by destination name IDAPI32.CNF, ignoring case; exactly one such helper is
        // allowed.
        if (!file || !SameText(platform::TrimControls(file->DestName()), "IDAPI32.CNF")) continue;
        if (found) throw IEInstallBDE("More than one IDAPI.CNF file found for the BDE group");
        found = file;
    }
    if (!found) throw IEInstallBDE("Could not find a IDAPI.CNF file in the TInstallBDE");
    return *found;
}

bool TInstallBDE::HasFileNamed(const std::string& name) const {
    // Only the file-name part of name is compared, against each helper's FileName.
    const std::string wanted = platform::ExtractFileName(platform::TrimControls(name));
    for (TInstallContainer* child : Helpers())
        if (auto* file = dynamic_cast<TCustomInstallFile*>(child); file && SameText(platform::TrimControls(file->FileName()), wanted))
            return true;
    return false;
}

// ---------------------------------------------------------------- prepare

void TInstallBDE::PrepareInstall() {
    // Reset on each preparation so nothing from an earlier one carries over.
    existingConfigFile_ = kNoConfigFile;
    targetConfigFile_.clear();
    FindConfigFile();
    UseExistingLocations();
}

void TInstallBDE::FindConfigFile() {
    auto& files = platform::Files();
    // A registered CONFIGFILE01 that opens is used where it is, under its own folder and name.
    const std::string registered = RegReadString(kMachine, kBdeKey, "CONFIGFILE01", "");
    if (Opens(registered)) {
        existingConfigFile_ = platform::TrimControls(registered);
        configDir_ = RemoveBackslash(platform::ExtractFileDir(existingConfigFile_));
        configFileName_ = platform::ExtractFileName(existingConfigFile_);
        return;
    }
    const std::vector<std::string> searchDirs = {files.CurrentDir(), files.Facts().WindowsDir(),
                                                 files.Facts().SystemDir()};
    std::string found;
    // IDAPI is tried before ODAPI. For each, the WIN.INI entry is used when it opens; otherwise
    // the .cfg file is searched for in the current, Windows and System folders.
    for (const auto& [section, fileName] : {std::pair{"IDAPI", "idapi.cfg"}, std::pair{"ODAPI", "odapi.cfg"}}) {
        const std::string fromWinIni = ReadIniString("WIN.INI", section, "CONFIGFILE01");
        found = Opens(fromWinIni) ? platform::TrimControls(fromWinIni) : FileSearch(fileName, searchDirs);
        if (!found.empty()) break;
    }
    const std::string configDestDir = ConfigFileComponent().GetFullDestDir();
    // A configuration found by this search is merged into idapi32.cfg in the folder of the
    // configuration file component.
    configFileName_ = "idapi32.cfg";
    if (!found.empty()) {
        existingConfigFile_ = found;
        configDir_ = RemoveBackslash(configDestDir);
    } else {
        existingConfigFile_ = kNoConfigFile;
        configDir_ = AddBackslash(configDestDir);
    }
}

void TInstallBDE::UseExistingLocations() {
    const std::string dllPath = RegReadString(kMachine, kBdeKey, "DLLPATH", "");
    // A blank value names no folder: the engine then goes where psBDEDLL says.
    if (!platform::TrimControls(dllPath).empty()) {
        SetDestDirType(nullptr);
        // Only the first folder of a ';'-separated list is used: "C:\BDE;D:\X" gives "C:\BDE".
        SetDestDir(platform::TrimControls(dllPath.substr(0, dllPath.find(';'))));
    }
    TCustomInstallFile& config = ConfigFileComponent();
    // The configuration file goes straight into configDir_ instead of a folder chosen by a
    // destination type.
    config.SetDestDirType(nullptr);
    config.SetDestDir(configDir_);
}

// ---------------------------------------------------------------- install

std::string TInstallBDE::ProgramDir() {
    TCustomInstall* install = GlobalInstall(Context());
    // Empty when there is no install or it has no ExeName.
    return install && !install->ExeName().empty() ? platform::ExtractFileDir(install->ExeName()) : std::string();
}

void TInstallBDE::CheckLanguage() {
    std::string installed;
    try {
        // Only IEBDENoResourceDLLEntry is swallowed; any other failure propagates.
        installed = GetInstalledLanguageDLL();
    } catch (const IEBDENoResourceDLLEntry&) {
        return;  // no engine installed yet
    }
    if (SameText(platform::TrimControls(installed), platform::TrimControls(LanguageDLL))) return;
    bool overwrite = true;
    // Overwriting is the default; the handler can set it to false, which stops the install with
    // IEBDELanguageDifferent.
    if (OnLanguageDifferent) OnLanguageDifferent(*this, installed, LanguageDLL, overwrite);
    if (!overwrite)
        throw IEBDELanguageDifferent(
            "The Borland Database Engine installed on this machine is a different language from the Borland Database "
            "Engine being installed");
}

namespace {

// A name for the template in the configuration folder that no file there
// has: the template never goes over a configuration (its aliases are the
// user's), whatever that file is called.
std::string FreeTemplateName(const std::string& dir, const std::string& shipped) {
    auto& files = platform::Files();
    // The shipped name is kept when it is free; otherwise IDAPINEW.CNF, IDAPINEW1.CNF,
    // IDAPINEW2.CNF and so on, and the first free one is used.
    if (!files.FileExists(AddBackslash(dir) + shipped)) return shipped;
    for (int n = 0;; ++n) {
        const std::string name = "IDAPINEW" + (n == 0 ? std::string() : std::to_string(n)) + ".CNF";
        if (!files.FileExists(AddBackslash(dir) + name)) return name;
    }
}

}  // namespace

std::string TInstallBDE::ProductKey() {
    TInstallRoot* install = Context().GlobalInstall;
    // With no global install, or Uninstall off, there is no key and no merge notes are written.
    if (!install || !Uninstall) return {};
    return "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + platform::TrimControls(install->ProductName());
}

void TInstallBDE::Install() {
    // Cleared first, so an install that throws leaves WriteUninstallEntries counting nothing.
    useCountWithLog_ = false;
    CheckLanguage();
    // Whether another install registered the engine before this one.
    const bool registered = !platform::IsBlank(RegReadString(kMachine, kBdeKey, "DLLPATH", ""));
    TInstallLibrary library(ProgramDir());
    const std::string productKey = ProductKey();
    RemoveLeftovers(productKey);
    TCustomInstallFile& config = ConfigFileComponent();
    const std::string shippedName = config.DestName();
    // The copy and the configuration use the free template name; the ScopeExit below puts the
    // shipped name back even when either throws.
    config.SetDestName(FreeTemplateName(config.GetFullDestDir(), shippedName));
    // Kept so that WriteUninstallEntries can end this note.
    templatePath_ = AddBackslash(config.GetFullDestDir()) + config.DestName();
    // Before anything of the engine is written: the product's uninstall
    // knows by this note that its install came as far as the engine.
    if (!productKey.empty() && !NoteMergeFile(productKey, templatePath_))
        throw IEInstallBDE("Could not write the uninstall information of the Borland Database Engine");
    // An engine this install registers is used by nobody until its log says
    // so: a run stopped after "DLLPATH" leaves no other product's use behind.
    if (!registered && !platform::ParseCount(RegReadString(kMachine, kBdeKey, "UseCount", "")))
        RegWriteString(kMachine, kBdeKey, "UseCount", "0");
    {
        platform::ScopeExit restore([&] { config.SetDestName(shippedName); });
        TFileContainer::Install();
        // The path is built while the temporary name is set, so it equals templatePath_.
        ConfigureBDE(AddBackslash(config.GetFullDestDir()) + config.DestName(), LanguageDLL);
    }
    // A count that cannot be read is another product's use: this install
    // must not make itself the engine's only user.
    if (registered && !platform::ParseCount(RegReadString(kMachine, kBdeKey, "UseCount", "")))
        RegWriteString(kMachine, kBdeKey, "UseCount", "1");
    // A use the log will list is counted in the save of its log entry.
    useCountWithLog_ = !productKey.empty();
    // Without a product key, the use is counted right away; with one, WriteUninstallEntries counts
    // it.
    if (!useCountWithLog_) library.IncrementIDAPIUseCount();
}

void TInstallBDE::NoteMadeForMerge(const std::string& path) {
    const std::string productKey = ProductKey();
    // A file that already exists is not one this install makes, so it gets no note.
    if (productKey.empty() || platform::Files().FileExists(path)) return;
    if (!NoteMergeFile(productKey, path))
        throw IEInstallBDE("Could not write the uninstall information of the Borland Database Engine");
}

void TInstallBDE::RemoveLeftovers(const std::string& productKey) {
    // Most runs find none: the running programs are looked at only when there are.
    if (!HasMergeNotes(productKey)) return;
    // The running programs are passed so that files they hold can be kept.
    const platform::HeldFiles& running = RunningPrograms(Context());
    std::vector<LeftoverKept> kept = RemoveEngineLeftovers(running).kept;
    if (!productKey.empty())
        for (LeftoverKept& left : RemoveMergeFileLeftovers(productKey, running).kept) kept.push_back(std::move(left));
    // One that stays keeps its note for a later run; the merge writes under names of its own.
    for (const LeftoverKept& left : kept) LogInstallOrder(CouldNotRemove(left.path, left.why));
}

void TInstallBDE::RenameToNewConfig(const std::string& newConfigFile, const std::string& configDir) {
    const std::string renamed = configDir + "\\IDAPINEW.CFG";
    // Noted before the move, so a run killed after the move still leaves a note.
    NoteMadeForMerge(renamed);
    bool moved = false;
    try {
        // A file of that name left by an earlier run is replaced.
        moved = platform::Files().MoveFile(newConfigFile, renamed, true);
    } catch (const std::exception&) {
        moved = false;
    }
    // A false result and an exception both end in the same error naming both paths.
    if (!moved) throw IEInstallBDE("Could not rename the file %s to %s", {newConfigFile, renamed});
    targetConfigFile_ = renamed;
}

void TInstallBDE::ConfigureBDE(const std::string& newConfigFile, const std::string& languageDLL) {
    // 1. The two directories; the template lies in the configuration's.
    const std::string engineDir = platform::AsciiUpper(RemoveBackslash(GetFullDestDir()));
    const std::string configDir = RemoveBackslash(platform::ExtractFileDir(newConfigFile));
    // 2.-5. The engine's registry values. "CONFIGFILE01" keeps the configuration
    // in use until the merged one is complete (step 11): a kill meanwhile
    // must not leave the engine pointed at the bare template.
    RegWriteString(kMachine, kBdeKey, "DLLPATH",
                   RewriteDllPath(RegReadString(kMachine, kBdeKey, "DLLPATH", ""), engineDir));
    RegWriteString(kMachine, kBlw32Key, "BLAPIPATH", engineDir);
    int localeNumber = 0;
    // Each child whose destination name contains ".BLL" becomes LOCALE_LIB1, LOCALE_LIB2 and so
    // on, in child order.
    for (const ChildRef& ref : ChildSnapshot()) {
        auto* file = dynamic_cast<TCustomInstallFile*>(ref.component);
        if (!file || platform::AsciiUpper(file->DestName()).find(".BLL") == std::string::npos) continue;
        RegWriteString(kMachine, kBlw32Key, "LOCALE_LIB" + std::to_string(++localeNumber), file->GetDestPath());
    }
    RegWriteString(kMachine, kBdeKey, "RESOURCE", LanguageDLL);
    // 6.-8. Language, then the merge into the target.
    {
        TInstallLibrary library(ProgramDir());
        library.IntlConfig(newConfigFile, SaveFor16Bit, languageDLL);
    }
    // The target is the configuration folder plus configFileName_, for example idapi32.cfg as set
    // by FindConfigFile.
    targetConfigFile_ = AddBackslash(configDir) + configFileName_;
    NoteMadeForMerge(targetConfigFile_);
    int merged = 0;
    {
        TInstallLibrary library(ProgramDir());
        // A nonzero result is a failed merge.
        merged = library.MergeCfg(newConfigFile, existingConfigFile_, targetConfigFile_, SaveFor16Bit, languageDLL);
    }
    // 9.-10. A failed merge leaves the template as IDAPINEW.CFG, the configured file.
    if (merged != 0) {
        if (OnMergeFailed) OnMergeFailed(*this);
        RenameToNewConfig(newConfigFile, configDir);
    } else {
        const std::string systemNetDir = RegReadString(kMachine, kBdeSystemInitKey, "NET DIR", "");
        // The system NET DIR is copied to Paradox only when both values are non-empty.
        if (!systemNetDir.empty() && !RegReadString(kMachine, kBdeParadoxInitKey, "NET DIR", "").empty())
            RegWriteString(kMachine, kBdeParadoxInitKey, "NET DIR", systemNetDir);
        auto deleteTemplate = [&] {
            // The template is deleted unless it is itself the target.
            if (!SameText(newConfigFile, targetConfigFile_)) platform::Files().DeleteFile(newConfigFile);
        };
        if (SaveFor16Bit) {
            std::string odapi = ReadIniString("WIN.INI", "ODAPI", "CONFIGFILE01");
            // With "*ERROR*" in place of a missing entry, the entry always counts as differing
            // from the target.
            if (odapi.empty()) odapi = "*ERROR*";
            const bool differs = platform::AsciiUpper(odapi) != platform::AsciiUpper(targetConfigFile_);
            int fixed = 0;
            {
                TInstallLibrary library(ProgramDir());
                fixed = library.FixMerge(targetConfigFile_, differs, SaveFor16Bit, languageDLL);
            }
            if (fixed != 0) {
                if (OnFixFailed) OnFixFailed(*this);
                RenameToNewConfig(newConfigFile, configDir);
            } else {
                deleteTemplate();
            }
        } else {
            deleteTemplate();
        }
    }
    // 11.-13. The configured file, the SQL links, the SQL engine's registration.
    {
        // Registered with the stamp it has, in one save that ends its note:
        // the uninstall that takes the engine removes it only when it is still so.
        platform::RegistryStore::Batch batch(platform::Registry(), platform::RegRoot::LocalMachine);
        RegWriteString(kMachine, kBdeKey, "CONFIGFILE01", targetConfigFile_);
        RegWriteString(kMachine, kBdeKey, "ConfigStamp", FileStamp(targetConfigFile_));
        RegWriteString(kMachine, kBdeKey, "SAVECONFIG", SaveFor16Bit ? "WIN31" : "WIN32");
        const std::string productKey = ProductKey();
        // Without a product key, ForgetMergeFile is skipped; a failure to forget means Commit is
        // never tried, and either failure throws.
        if ((!productKey.empty() && !ForgetMergeFile(productKey, targetConfigFile_)) || !batch.Commit())
            throw IEInstallBDE("Could not write the uninstall information of the Borland Database Engine");
    }
    WriteSQLLinkEntries();
    for (const ChildRef& ref : ChildSnapshot()) {
        auto* file = dynamic_cast<TCustomInstallFile*>(ref.component);
        // Of all the children, only IDSQL32.DLL is registered.
        if (!file || !SameText(file->FileName(), "IDSQL32.DLL")) continue;
        try {
            file->RegisterActiveX();
        } catch (const std::exception&) {
            // The engine works without it; a failed registration is no install error.
        }
    }
}

void TInstallBDE::WriteSQLLinkEntries() {
    // Nothing is written before the first header, nor under one that names no driver.
    std::string driver, section;
    for (const std::string& raw : sqlLinkEntries_) {
        const std::string line = platform::TrimControls(raw);
        // Example: "[INIT-ORACLE]" followed by "SERVER NAME=X" writes "SERVER NAME" = "X" under
        // the drivers key\ORACLE\INIT. A value stops at a second '=', so "A=B=C" writes "B".
        if (const auto at = line.find("[DB OPEN-"); at != std::string::npos) {
            driver = HeaderDriver(line, at + 9);
            section = "DB OPEN";
        } else if (const auto init = line.find("[INIT-"); init != std::string::npos) {
            driver = HeaderDriver(line, init + 6);
            section = "INIT";
        } else if (const auto equals = raw.find('='); equals != std::string::npos && !driver.empty()) {
            const std::string rest = raw.substr(equals + 1);
            RegWriteString(kMachine, std::string(kBdeDriversKey) + "\\" + driver + "\\" + section,
                           raw.substr(0, equals), rest.substr(0, rest.find('=')));
        }
    }
}

void TInstallBDE::CaptureSQLLinkEntries() {
    auto& registry = platform::Registry();
    const auto machine = platform::RegRoot::LocalMachine;
    const std::string drivers = kBdeDriversKey;
    if (!registry.KeyExists(machine, drivers))
        throw IEInstallBDE("There is no %s key in your registry. Cannot read the information for SQL Link", {drivers});
    // Six links are read. slSybaseDB has no entry here, so SYBASE is taken only for slSybaseCT.
    const std::array<std::pair<const char*, TBDEOption>, 6> links = {{{"MSSQL", slMSSQLServer},
                                                                      {"INTRBASE", slIntrBase},
                                                                      {"ORACLE", slOracle},
                                                                      {"INFORMIX", slInformix},
                                                                      {"DB2", slDB2},
                                                                      {"SYBASE", slSybaseCT}}};
    std::vector<std::string> entries;
    for (const std::string& name : registry.SubKeyNames(machine, drivers)) {
        bool wanted = false;
        // The key name is matched ignoring case, and only when its option is on.
        for (const auto& [linkName, option] : links) wanted = wanted || (SameText(name, linkName) && Option(option));
        if (!wanted) continue;
        const std::string driverKey = drivers + "\\" + name;
        for (const char* section : {"DB OPEN", "INIT"}) {
            const std::string key = driverKey + "\\" + section;
            // The message names the driver key when that is missing, else the section key.
            if (!registry.KeyExists(machine, driverKey) || !registry.KeyExists(machine, key))
                throw IEInstallBDE("Cannot open the %s key in your registry. Cannot read the information for %s SQL Link",
                                   {registry.KeyExists(machine, driverKey) ? key : driverKey, name});
            entries.push_back(platform::Format(section == std::string("INIT") ? "[INIT-%s]" : "[DB OPEN-%s]", {name}));
            for (const std::string& value : registry.ValueNames(machine, key))
                entries.push_back(platform::Format(
                    "%s=%s", {value, registry.ReadString(machine, key, value).value_or(std::string())}));
            // Closes each section; WriteSQLLinkEntries skips it because it has no '='.
            entries.push_back("  ");
        }
    }
    // Replaced only after every read succeeded, so a throw keeps the previous entries.
    sqlLinkEntries_ = std::move(entries);
}

void TInstallBDE::WriteUninstallEntries(const std::string& registryKey) {
    // The engine's use, the log entry that lists it and the end of the
    // merge's note are one save: a run killed anywhere counts it once or not at all.
    platform::RegistryStore::Batch batch(platform::Registry(), platform::RegRoot::LocalMachine);
    // Counted at most once: the flag is cleared, so a second call adds no use.
    if (useCountWithLog_) TInstallLibrary(ProgramDir()).IncrementIDAPIUseCount();
    useCountWithLog_ = false;
    const std::string key = registryKey + "\\BDE";
    // An unreadable count starts again.
    const int entries = platform::ParseCount(RegReadString(kMachine, key, "Entries", "0")).value_or(0);
    RegWriteString(kMachine, key, "Entries", std::to_string(entries + 1));
    // When ForgetMergeFile fails, Commit is not tried, and the batch's writes are not committed.
    if (!ForgetMergeFile(registryKey, templatePath_) || !batch.Commit())
        throw IEInstallBDE("Could not write the uninstall information of the Borland Database Engine");
}

}  // namespace installer
