/*
 * Implements the install component that drives a setup run from start to end. Construction and
 * AfterConstruction make it the one install in the engine context; Loaded parses the -b, -f, -d,
 * -e, -r, -c and -s switches, then builds, transfers to floppies, resumes after a reboot, or waits
 * for the owner form's first activation, which starts Process. Process finds or creates the run's
 * record under the local machine root, reads the archive (at the self-extractor's offset with -e)
 * and the net file list, broadcasts the pre-install messages and processes containers in a fixed
 * order of registered types. A run that needs a reboot leaves unfinished entries under its record
 * and a RunOnce command with -r, from which ResumeAfterReboot finishes; either way
 * FinishGoodInstall notifies, writes the cleanup batch and removes the record. Errors inside
 * RunGuarded go to HandleInstallException.
 */
#include "installer/install/Install.h"

#include <QPainter>
#include <QLinearGradient>
#include <cmath>
#include <cstring>

#include "installer/base/ApiRoutines.h"
#include "installer/base/Strings.h"
#include "installer/components/EngineContext.h"
#include "installer/components/StandardPathSpecifiers.h"
#include "installer/distribution/SelfExtractor.h"
#include "installer/files/InstallFile.h"
#include "installer/files/TempFiles.h"
#include "installer/registry/RegistryRoutines.h"
#include "installer/registry/TmslRegistry.h"
#include "installer/base/services/AppServices.h"
#include "installer/translator/IException.h"
#include "installer/translator/Languages.h"
#include "installer/translator/Translator.h"
#include "platform/windows/restart/BatchFile.h"
#include "platform/windows/restart/Restart.h"
#include "platform/core/runtime/LittleEndian.h"
#include "platform/core/runtime/PathCase.h"
#include "platform/core/runtime/Text.h"
#include "platform/windows/sysroot/SystemRoot.h"
#include "platform/windows/sysroot/WinPath.h"

namespace installer {
namespace {

// Each install record is a subkey of this key under the local machine root, named Install0,
// Install1 and so on.
constexpr const char* kRecordsKey = "\\SOFTWARE\\Tamsel\\Install";
// A letter's position here is its bit in switches_ and its slot in switchArguments_: e is at 3, so
// -e sets the bit of value 8.
constexpr const char* kSwitchLetters = "bfdercs";
constexpr int kMachine = 4;

// Removes a file the run no longer needs. One that stays (in use, outside
// the root) costs only its space, so the run goes on without it.
void DeleteLeftover(const std::string& path) {
    // Only platform::Exception is swallowed; any other exception still propagates.
    try {
        platform::Files().DeleteFile(path);
    } catch (const platform::Exception&) {
        return;
    }
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Whether path lies strictly below directory (Windows paths, case ignored).
bool IsBelow(const std::string& path, const std::string& directory) {
    // Both checks use the directory with exactly one trailing backslash: for C:\Temp, C:\Temp\a is
    // below, while C:\Temp itself and C:\TempX are not.
    const std::string dir = AddBackslash(RemoveBackslash(directory));
    // A directory of one character or less contains nothing.
    if (dir.size() <= 1 || path.size() <= dir.size()) return false;
    return platform::SameNameIgnoringCase(path.substr(0, dir.size()), dir);
}

std::string FullPath(const std::string& path) {
    // When the name cannot be expanded, the path is returned as given.
    try {
        return platform::Files().ExpandFileName(path);
    } catch (const platform::Exception&) {
        return path;
    }
}

// The install record cannot be used; a hive the root cannot read says why.
[[noreturn]] void RaiseUnfinishedBusiness() {
    // The problem text is passed as an argument, so a percent sign in it is not read as a format.
    if (const std::string problem = RegistryFileProblem(); !problem.empty()) throw IEInstall("%s", {problem});
    throw IEInstall("The TInstall could not either write or read unfinished business from the registry");
}

}  // namespace

// Null when the context has no install or its install is not a TCustomInstall.
TCustomInstall* GlobalInstall(EngineContext& context) { return dynamic_cast<TCustomInstall*>(context.GlobalInstall); }

QImage DefaultDialogThemeBitmap() {
    QImage picture(117, 290, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 0, 290);
    gradient.setColorAt(0, QColor(0, 0, 128));
    gradient.setColorAt(1, QColor(0, 128, 192));
    painter.fillRect(picture.rect(), gradient);
    return picture;
}

// ---------------------------------------------------------------- creation

TCustomInstall::TCustomInstall(TComponentOwner& owner) : TFileContainer(owner) {
    // Registration happens later, in AfterConstruction, so this check sees only an install that
    // finished constructing earlier.
    if (Context().GlobalInstall)
        throw IEInstall("The TInstall component does not currently support the use of 2 TInstall components in the "
                        "same project");
    if (!owner.IsFormOrDataModule()) throw IEInstall("The owner of the TInstall component must be a form or a data module");
    FireAfterInstallObjects = false;  // the run fires OnAfterInstallObjects itself, once
    dialogThemeBitmap_ = DefaultDialogThemeBitmap();
    Description = "TInstall component";
    SetDestDir("\\MyApplication");
}

TCustomInstall::~TCustomInstall() {
    EngineContext& context = Context();
    // The context's install is cleared only when it is this one, so destroying another install
    // leaves the registered one in place.
    if (context.GlobalInstall == static_cast<TInstallRoot*>(this)) context.GlobalInstall = nullptr;
}

void TCustomInstall::AfterConstruction() {
    // The base steps first: an install is never attached to itself.
    TFileContainer::AfterConstruction();
    // From here on the context names this install, and constructing a second one throws.
    Context().GlobalInstall = this;
    TStandardPathSpecList& list = StandardPathSpecList(Context());
    // The destination directory type defaults to the program files specifier, and the archive to
    // the main archive file with no name.
    StoreDestDirType(list.FindByClass<TpsProgramFiles>());
    PutArchive(list.FindByClass<TpsMainArchiveFile>(), "");
    // A form being designed gets a translator when it has none.
    if (IsDesigning() && !GlobalTranslator()) {
        auto translator = std::make_unique<TTranslator>();
        translator->Name = "MainTranslator";
        SetAutoCreatedTranslator(std::move(translator));
        // At design time Loaded removes this translator again once the form has finished loading.
        madeTranslator_ = true;
    }
}

void TCustomInstall::BeforeDestruction() {
    EngineContext& context = Context();
    // Groups told that their container goes must not come back to it.
    if (context.GlobalInstall == static_cast<TInstallRoot*>(this)) context.GlobalInstall = nullptr;
    // Runs the batch that Cleanup wrote, before the base destruction.
    RunCleanupBatch();
    TFileContainer::BeforeDestruction();
}

void TCustomInstall::RunCleanupBatch() {
    // Runs at most once, and only after Cleanup set startBatch_ and a batch name; the flag is
    // cleared before the batch runs.
    if (!startBatch_ || batchName_.empty()) return;
    startBatch_ = false;
    const platform::BatchReport report = platform::RunBatchFile(batchName_);
    if (report.Clean()) return;
    // Lists the failed lines first and then the refused ones, each on its own line.
    std::string lines;
    for (const auto* list : {&report.failed, &report.refused})
        for (const std::string& line : *list) lines += "\n" + line;
    // The program is ending: nobody could act on an exception any more.
    try {
        Services().ShowMessage(TranslateString("The temporary setup files could not all be removed:") + lines,
                               platform::MsgIcon::Warning, platform::mbOK);
    } catch (const std::exception&) {
        // Only a warning, and the program is ending.
    }
}

void TCustomInstall::Notification(TComponent& removed) {
    // Checked before the base call, and the type falls back to traditional only when the removed
    // component was the net location.
    const bool wasLocation = &removed == NetLocation();
    TFileContainer::Notification(removed);
    if (wasLocation) distributeType_ = dtTraditional;
}

// ---------------------------------------------------------------- properties

void TCustomInstall::SetAutoMaximizeWindow(bool value) {
    autoMaximizeWindow_ = value;
    // Outside loading, turning one of these two on turns the other off; while loading, both keep
    // their stored values.
    if (value && !IsLoading()) hideMainForm_ = false;
}

void TCustomInstall::SetHideMainForm(bool value) {
    hideMainForm_ = value;
    if (value && !IsLoading()) autoMaximizeWindow_ = false;
}

void TCustomInstall::SetDistributeType(TDistributeType type) {
    if (!IsLoading()) {
        // Checked only outside loading: a stored value is read back as it is, while a change needs
        // design time and, for any type but traditional, a net location.
        if (!IsDesigning()) throw IEInstall("DistributeType can only be set at design-time");
        if (type != dtTraditional && !NetLocation())
            throw IEInstallNetLocNil(
                "Must assign a net location via the NetLocation property before you can set the distribute type");
    }
    distributeType_ = type;
}

void TCustomInstall::SetNetLocation(TCustomNetInstallLocation* location) {
    TFileContainer::SetNetLocation(location);
    // The location also becomes the default of the context's net locations, and clearing it puts
    // the type back to traditional.
    NetLocations(Context()).InstallDefault = location;
    if (!location) distributeType_ = dtTraditional;
}

void TCustomInstall::SetPresetupFiles(std::vector<std::string> files) {
    // Blank lines are dropped, so the list holds only names.
    std::erase_if(files, [](const std::string& line) { return platform::IsBlank(line); });
    presetupFiles_ = std::move(files);
}

void TCustomInstall::SetUseLoadingProgram(bool value) {
    useLoadingProgram_ = value;
    // Turning the loading program on outside loading points the archive back at the main archive
    // specifier with no name.
    if (value && !IsLoading())
        PutArchive(StandardPathSpecList(Context()).FindByClass<TpsMainArchiveFile>(), "");
}

// ---------------------------------------------------------------- command line

int TCustomInstall::SwitchIndex(char letter) {
    // Case is ignored; the check on lower matters because strchr finds the string's terminator for
    // a zero byte, which would give index 7.
    const char lower = platform::AsciiLower(letter);
    const char* found = std::strchr(kSwitchLetters, lower);
    return found && lower ? static_cast<int>(found - kSwitchLetters) : -1;
}

bool TCustomInstall::HasSwitch(char letter) const {
    const int index = SwitchIndex(letter);
    return index >= 0 && ((switches_ >> index) & 1u);
}

std::string TCustomInstall::SwitchArgument(char letter) const {
    const int index = SwitchIndex(letter);
    // Empty for an unknown letter or for a switch given without text.
    return index >= 0 ? switchArguments_[index] : std::string();
}

void TCustomInstall::ParseCommandLine() {
    // Every parse starts from no switches and empty arguments.
    switches_ = 0;
    for (auto& argument : switchArguments_) argument.clear();
    for (const std::string& argument : arguments_) {
        auto invalid = [&] {
            return IException(
                "Invalid parameter <%s>. Valid command line parameters are: -b (Build), -d (Debug), -f (Transfer to "
                "floppies), -e (Called by self-extractor), -r (After reboot)",
                {argument});
        };
        // Each argument needs a prefix and a letter, so a lone - is rejected.
        if (argument.size() < 2) throw invalid();
        if (argument[0] != '-' && argument[0] != '*') throw invalid();
        const int index = SwitchIndex(argument[1]);
        // An unknown letter is an error after - but skipped after *: -x throws while *x is
        // ignored.
        if (index < 0) {
            if (argument[0] == '-') throw invalid();
            continue;
        }
        switches_ |= 1u << index;
        // The rest of the argument is the switch's text, so -sC:\Dist gives C:\Dist for s; a
        // repeated switch keeps its last text.
        switchArguments_[index] = argument.substr(2);
    }
}

void TCustomInstall::Loaded() {
    // At design time only the container's loading runs and the command line is not read.
    if (IsDesigning()) {
        TFileContainer::Loaded();
        if (madeTranslator_ && AutoCreatedTranslator()) SetAutoCreatedTranslator(nullptr);
        madeTranslator_ = false;
        return;
    }
    ParseCommandLine();
    // -d needs a non-blank -s naming the build directory.
    if (HasSwitch('d') && (!HasSwitch('s') || platform::IsBlank(SwitchArgument('s'))))
        throw IEInstall(
            "You forgot to pass in the build directory. In Run | Parameters, follow this format: -d \"-sC:\\My "
            "Build\"");
    // Without -s, the source directory is the program's own folder with no trailing backslash.
    sourceDir_ = HasSwitch('s') ? SwitchArgument('s') : RemoveBackslash(platform::ExtractFileDir(exeName_));
    // Only an existing record is looked up here; Process creates one when needed.
    Context().InstallRecordKey = FindInstallRecord(false);
    // The loading steps of the container; they take the recorded local archive.
    TFileContainer::Loaded();
    if (Owner().Kind() != OwnerKind::Form && RunAutomatic)
        throw IEInstall(
            "Application.MainForm is undefined and the TInstall is not on a form. Therefore, therefore the TInstall "
            "can't run the installation automatically");
    SetActiveInstallType(itFull);
    // The active type is the default type when listed, else compact, else full.
    if (InstallTypes.Contains(itDefault))
        SetActiveInstallType(itDefault);
    else if (InstallTypes.Contains(itCompact))
        SetActiveInstallType(itCompact);
    else
        SetActiveInstallType(itFull);
    // Only the first of -b, -f and -r present acts; with none of them, a setup on a form waits for
    // the form's first activation.
    if (HasSwitch('b')) {
        BuildFromInfFile();
    } else if (HasSwitch('f')) {
        TransferToFloppies("a:");
    } else if (HasSwitch('r')) {
        RunGuarded([this] { ResumeAfterReboot(); });
    } else if (Owner().Kind() == OwnerKind::Form) {
        hooked_ = true;
        if (hideMainForm_ && ownerForm_) ownerForm_->MoveOffScreen();
    }
}

void TCustomInstall::OwnerFormActivate() {
    // Acts only after Loaded hooked the form, and only on the first activation; the form's
    // previous handler runs first.
    if (!hooked_ || activated_) return;
    if (PreviousOnActivate) PreviousOnActivate();
    activated_ = true;
    if (autoMaximizeWindow_ && ownerForm_) ownerForm_->Maximize();
    if (RunAutomatic) {
        // Unhooked before the run, so a later activation does not start it again.
        hooked_ = false;
        RunGuarded([this] { Process(); });
    }
}

// ---------------------------------------------------------------- the run

void TCustomInstall::Process() {
    EngineContext& context = Context();
    // Each run starts from fresh state, so a second Process does not inherit an abort, a deferred
    // count or a pending batch.
    aborted_ = false;
    runStart_ = platform::Now();
    context.RaiseActiveXErrors = false;
    context.RetryActiveXList.Clear();
    deferredReboots_ = 0;
    startBatch_ = false;
    running_ = true;
    // A setup that uses the loading program needs -s, the build directory.
    if (useLoadingProgram_ && !HasSwitch('s'))
        throw IEInstall(
            "The path of the loading program was not passed correctly. If you are running your install project in "
            "the IDE, then you need to add two command line parameters. In Run | Parameters | \"Run Parameters\", "
            "type in: -d \"-sBUILDPATH\" where BUILDPATH is the path into which you built the distributables. "
            "Example: -d \"-sC:\\My Build\".");
    // This time the record is created when missing; an empty key makes ClearUnfinished throw
    // through RecordKey.
    context.InstallRecordKey = FindInstallRecord(true);
    ClearUnfinished();
    // The files offset comes from setup.exe's trailer before the archive is read: with a 1000-byte
    // loader and a 200-byte setup.1, the compressor starts reading at 1200.
    if (HasSwitch('e')) ReadSelfExtractorOffset();
    ReadArchiveInfo();
    if (OnAfterInitialized) OnAfterInitialized(*this);
    for (int id : {imPrepareInstall, imBeforeWelcome1, imBeforeWelcome2, imWelcome, imLicense, imReadme,
                   imBeforeInstall})
        BroadcastMessage(this, id, nullptr);
    // A run aborted while the messages were broadcast stops here quietly.
    if (aborted_) return;

    auto afterObjects = [&] {
        // The second argument is true only when a global compressor exists and its Abort is set.
        if (OnAfterInstallObjects)
            OnAfterInstallObjects(*this, context.GlobalCompressor && context.GlobalCompressor->Abort);
    };
    try {
        NoteFilesToWrite(context);
        for (TCustomInstallFile* file : context.GlobalInstallFileList.Items())
            if (file->PlacedFirst() && !file->LiesBeyondFirstDisk()) file->ProcessAhead();
        TFileContainer::Process();
        // ActiveX files queued for retry are registered once all containers have run.
        for (TCustomInstallFile* file : context.RetryActiveXList.Items()) file->RegisterActiveX();
        // Containers run by registered type in this listed order, not in numerical order, so 4000
        // runs after 8000.
        ProcessType(2750, "Installing ODBC drivers...");
        ProcessType(2875, "Installing ODBC sources...");
        ProcessType(3000, "Installing Borland Database Engine aliases...");
        ProcessType(7000, "Installing shell links...");
        ProcessType(8000, "Installing shell links...");
        ProcessType(4000, "Installing INI files...");
        ProcessType(8500, "Installing registry keys...");
        // Type 8700 runs with no status text, so no status is shown for it.
        ProcessType(8700, "");
    } catch (...) {
        // OnAfterInstallObjects fires on failure too; if it also throws, that second error is
        // dropped and the first one rethrown.
        try {
            afterObjects();
        } catch (...) {
            // The first failure is the one to report.
        }
        throw;
    }
    afterObjects();

    // A RunOnce entry is needed both for deferred work recorded by AddUnfinished and for a wanted
    // reboot.
    if (deferredReboots_ > 0 || reboot_) RegisterRunOnce();
    // rebootWanted keeps the first answer: even if a handler clears reboot_, the run ends here
    // without finishing, and the RunOnce entry's -r finishes it on the next start through
    // ResumeAfterReboot.
    const bool rebootWanted = reboot_;
    if (rebootWanted) {
        BroadcastMessage(this, imReboot, nullptr);
        if (reboot_ && OnBeforeReboot) OnBeforeReboot(*this, reboot_);
    }
    if (reboot_) {
        // The language is stored under the record before rebooting, for ApplyRecordedLanguage on
        // the resumed run.
        WriteLanguage();
        RebootWindows();
    }
    if (rebootWanted || reboot_) {
        Services().Terminate();  // the rest runs after the restart
        return;
    }
    FinishGoodInstall();
}

// The ending of a run that succeeded, whether it ran through or resumed
// after a restart.
void TCustomInstall::FinishGoodInstall() {
    NotifyGoodInstall();
    Cleanup();
    {
        // Every file the run wrote is logged: its notes of them go with the record.
        platform::RegistryStore::Batch batch(platform::Registry(), platform::RegRoot::LocalMachine);
        DropFilesToWriteNotes(Context());
        RemoveInstallRecord();
        batch.Commit();
    }
    // Only an automatic run asks to shut down; the files marked to run are started either way.
    if (RunAutomatic) ShutdownQuery();
    RunFiles();
    running_ = false;
}

void TCustomInstall::ProcessType(int registeredType, const std::string& text) {
    // The status text is shown once, at the first matching container, and cleared on success and
    // failure alike.
    bool shown = false;
    try {
        for (TInstallContainer* container : Context().GlobalContainerList.Items()) {
            // A container no longer in the list is skipped.
            if (Context().GlobalContainerList.IndexOf(container) < 0) continue;
            int type = 0;
            try {
                type = container->RegisteredType();
            } catch (const platform::Exception&) {
                continue;
            }
            if (type != registeredType) continue;
            if (!shown && !platform::IsBlank(text)) {
                ShowStatus(TranslateString(text));
                shown = true;
            }
            container->Process();
        }
    } catch (...) {
        if (shown) ClearStatus();
        throw;
    }
    if (shown) ClearStatus();
}

bool TCustomInstall::QueryUserAbort() {
    // The answer is to abort unless an OnUserAbort handler clears it.
    bool abort = true;
    if (OnUserAbort) OnUserAbort(*this, abort);
    return abort;
}

void TCustomInstall::NotifyGoodInstall() {
    // The before-handler runs ahead of both broadcasts and the after-handler after them.
    if (OnBeforeNotifyGoodInstall) OnBeforeNotifyGoodInstall(*this);
    BroadcastMessage(this, imGoodInstall, nullptr);
    BroadcastMessage(this, imAfterGoodInstall, nullptr);
    if (OnAfterNotifyGoodInstall) OnAfterNotifyGoodInstall(*this);
}

void TCustomInstall::NotifyBadInstall() {
    if (OnBeforeNotifyBadInstall) OnBeforeNotifyBadInstall(*this);
    BroadcastMessage(this, imBadInstall, nullptr);
    BroadcastMessage(this, imAfterBadInstall, nullptr);
    if (OnAfterNotifyBadInstall) OnAfterNotifyBadInstall(*this);
}

void TCustomInstall::ShutdownQuery() {
    bool shutdown = true;
    // Terminates unless OnBeforeShutdown clears the flag.
    if (OnBeforeShutdown) OnBeforeShutdown(*this, shutdown);
    if (shutdown) Services().Terminate();
}

void TCustomInstall::RunFiles() {
    for (TCustomInstallFile* file : Context().GlobalInstallFileList.Items()) {
        // Each file flagged to run is started from its destination folder under its destination
        // name, unless OnBeforeRunFile clears run for it.
        if (!file->RunAfterInstall) continue;
        bool run = true;
        if (OnBeforeRunFile) OnBeforeRunFile(*this, *file, run);
        if (run) Services().StartProgram(file->GetFullDestDir() + "\\" + file->DestName(), {}, ShowCommand::Show);
    }
}

void TCustomInstall::ReadArchiveInfo() {
    // Read once per install; the after-handler and message come only when reading succeeded.
    if (archiveInfoRead_) return;
    if (OnBeforeReadArchiveInfo) OnBeforeReadArchiveInfo(*this);
    BroadcastMessage(this, imBeforeReadArchiveInfo, nullptr);
    {
        BusyCursor busy;
        ShowStatus(TranslateString("Reading file information..."));
        try {
            TFileContainer::ReadArchiveInfo();
            // The net file list is read for any distribute type other than traditional.
            if (distributeType_ != dtTraditional) ReadNetFileList();
        } catch (...) {
            // The status is cleared whether reading succeeds or throws.
            ClearStatus();
            throw;
        }
        ClearStatus();
    }
    archiveInfoRead_ = true;
    if (OnAfterReadArchiveInfo) OnAfterReadArchiveInfo(*this);
    BroadcastMessage(this, imAfterReadArchiveInfo, nullptr);
}

void TCustomInstall::ReadSelfExtractorOffset() {
    // With -e the archive path is the self-extractor, whose trailer gives where files.1 starts
    // inside it.
    Context().GlobalCompressor->Offset = ReadSelfExtractorTrailer(GetArchiveFilePath()).FilesStart;
}

void TCustomInstall::ReadNetFileList() {
    TCustomNetInstallLocation* location = NetLocation();
    if (!location) return;
    // The list is downloaded to a temporary file that removeAfter deletes on every way out of this
    // method.
    const std::string local = GetTemporaryFileName(true);
    struct Remove {
        std::string path;
        ~Remove() {
            DeleteLeftover(path);
        }
    } removeAfter{local};
    location->GetFile("filelist.lst", local);
    // A download the user aborted ends the run as a user abort.
    if (NetLocations(Context()).AbortDownload) throw EAIUserAbort();
    std::string bytes;
    {
        platform::FileStream in = platform::Files().Open(local, platform::FileMode::Read);
        // A negative size reads as zero, and the buffer is cut to the bytes actually read.
        bytes.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, in.Size())));
        bytes.resize(in.Read(bytes.data(), bytes.size()));
    }
    const auto entries = DecodeNetFileList(bytes);
    // A list that cannot be decoded stops the run, naming the local copy.
    if (!entries) throw IEInstall("Cannot read the remote list of files: %s", {local});
    // Each entry goes to the first file whose net record name matches, case ignored; entries
    // matching no file are skipped.
    for (const NetFileEntry& entry : *entries)
        for (TCustomInstallFile* file : Context().GlobalInstallFileList.Items())
            if (platform::SameNameIgnoringCase(NetRecordName(file->Name()), entry.name)) {
                file->SetNetInfo(entry.size, entry.date, entry.version);
                break;
            }
}

void TCustomInstall::HandleInstallException(const std::exception& e) {
    // Outside a run the error is only shown.
    if (!running_) {
        Services().ShowException(e);
        return;
    }
    // The run is marked ended and aborted before handling, so a later error is only shown.
    running_ = false;
    aborted_ = true;
    try {
        // A user abort notifies, cleans up, drops the record and asks to shut down only in an
        // automatic run; any other error is shown, and the shutdown is always asked.
        if (dynamic_cast<const EAIUserAbort*>(&e)) {
            NotifyBadInstall();
            Cleanup();
            RemoveInstallRecord();
            if (RunAutomatic) ShutdownQuery();
        } else {
            NotifyBadInstall();
            Services().ShowException(e);
            ShutdownQuery();
        }
    } catch (const std::exception&) {
        // An error while handling ends an automatic run at once.
        if (RunAutomatic) Services().Terminate();
    }
}

void TCustomInstall::RunGuarded(const std::function<void()>& body) {
    // platform::EAbort passes silently, any other std::exception goes to HandleInstallException,
    // and anything else propagates.
    try {
        body();
    } catch (const platform::EAbort&) {
        // Silent, as the application's handler lets it pass.
    } catch (const std::exception& e) {
        HandleInstallException(e);
    }
}

// ---------------------------------------------------------------- the record

std::string TCustomInstall::FindInstallRecord(bool create) {
    auto& files = platform::Files();
    // The program file's size and date identify its record; a missing date counts as 0.
    const std::int64_t size = files.FileSize(exeName_);
    const double date = files.FileDateTime(exeName_).value_or(0);
    const std::string fullName = FullPath(exeName_);
    // LastRunDate is the run's start once Process has set it.
    const double now = runStart_ != 0 ? runStart_ : platform::Now();
    TtmslRegistry registry;
    registry.SetRootKey(platform::RegRoot::LocalMachine);
    // When the records key cannot be opened, or created, there is no record.
    if (!registry.OpenKey(kRecordsKey, create)) return {};
    const std::vector<std::string> names = registry.GetKeyNames();
    for (const std::string& name : names) {
        TtmslRegistry record;
        record.SetRootKey(platform::RegRoot::LocalMachine);
        const std::string key = std::string(kRecordsKey) + "\\" + name;
        if (!record.OpenKey(key, false)) continue;
        std::int32_t storedSize = 0;
        double storedDate = 0;
        try {
            // Records without a Path or with unreadable values are skipped.
            if (!record.ValueExists("Path")) continue;
            record.ReadString("Path");
            storedDate = record.ReadFloat("CreationDate");
            storedSize = record.ReadInteger("Size");
        } catch (const platform::Exception&) {
            continue;
        }
        // The stored date must lie within 1e-7 of the program's date and the size must match
        // exactly.
        if (std::fabs(date - storedDate) >= 1e-7 || storedSize != size) continue;
        // A matching record gets this run's date and the program's full path; if those writes
        // fail, no key is returned.
        try {
            record.WriteFloat("LastRunDate", now);
            record.WriteString("Path", fullName);
        } catch (const platform::Exception&) {
            return {};
        }
        return key;
    }
    if (!create) return {};
    std::string name;
    // The new record takes the first free InstallN name, case ignored: with Install0 and Install1
    // taken it is Install2.
    for (int n = 0;; ++n) {
        name = platform::Format("Install%d", {n});
        bool taken = false;
        for (const std::string& existing : names) taken = taken || platform::SameNameIgnoringCase(existing, name);
        if (!taken) break;
    }
    const std::string key = std::string(kRecordsKey) + "\\" + name;
    try {
        TtmslRegistry record;
        record.SetRootKey(platform::RegRoot::LocalMachine);
        if (!record.OpenKey(key, true)) return {};
        record.WriteString("Path", fullName);
        record.WriteFloat("LastRunDate", now);
        record.WriteFloat("CreationDate", date);
        // The size is stored as a 32-bit integer.
        record.WriteInteger("Size", static_cast<std::int32_t>(size));
        // With -e the record also names the self-extractor: -sC:\Dist and -esetup.exe store
        // C:\Dist\setup.exe.
        if (HasSwitch('e')) record.WriteString("SelfExtract", AddBackslash(SwitchArgument('s')) + SwitchArgument('e'));
    } catch (const platform::Exception&) {
        // Any registry failure leaves no key.
        return {};
    }
    return key;
}

std::string TCustomInstall::RecordKey() {
    const std::string& key = Context().InstallRecordKey;
    // With no record, unfinished work can be neither written nor read, so this throws.
    if (key.empty()) RaiseUnfinishedBusiness();
    return key;
}

void TCustomInstall::WriteLanguage() {
    TTranslator* translator = GlobalTranslator();
    const std::string& key = Context().InstallRecordKey;
    // Written only when there is both a translator and a record.
    if (!translator || key.empty()) return;
    try {
        RegWriteInteger(kMachine, key, "Language", static_cast<std::int32_t>(translator->TranslateIntoLanguage()));
    } catch (const platform::Exception&) {
        // The language is a convenience for the next run, which asks again without it.
    }
}

void TCustomInstall::ApplyRecordedLanguage() {
    TTranslator* translator = GlobalTranslator();
    const std::string& key = Context().InstallRecordKey;
    if (!translator || key.empty()) return;
    const TTmslLanguage current = translator->TranslateIntoLanguage();
    // The stored ordinal is read with the current language as its default, and the current
    // language is also passed to LanguageFromOrdinal.
    translator->SetTranslateIntoLanguage(
        LanguageFromOrdinal(RegReadInteger(kMachine, key, "Language", static_cast<std::int32_t>(current)), current));
}

// ---------------------------------------------------------------- reboot, resume, cleanup

void TCustomInstall::RebootWindows() {
    bool rebooted = false;
    try {
        const int version = GetWindowsVersion();
        // A reboot is requested only for version codes 1 and 2; any other code or a platform
        // failure counts as not rebooted.
        rebooted = (version == 1 || version == 2) && platform::RequestReboot();
    } catch (const platform::Exception&) {
        rebooted = false;
    }
    if (rebooted) return;
    // Without an OnFailedReboot handler, the user is told to reboot by hand.
    if (OnFailedReboot)
        OnFailedReboot(*this);
    else
        Services().ShowMessage(TranslateString("Could not reboot windows. Please manually reboot windows."),
                               platform::MsgIcon::None, platform::mbOK);
}

std::string TCustomInstall::LoadingProgramPath() {
    // With -e the loading program is the self-extractor, without a loading program it is the setup
    // itself, and otherwise it is the second argument in the source directory.
    if (HasSwitch('e')) return GetArchiveFilePath();
    if (!useLoadingProgram_) return FullPath(exeName_);
    return sourceDir_ + "\\" + (arguments_.size() >= 2 ? arguments_[1] : std::string());
}

void TCustomInstall::RegisterRunOnce() {
    const std::string loader = LoadingProgramPath();
    // For a program C:\Temp\s\SETUP.EXE whose loading program is C:\Dist\setup.exe, with -e and
    // -c, the command is "C:\Temp\s\SETUP.EXE" -r "-esetup.exe" "-sC:\Dist" -c, which Loaded reads
    // as a resume.
    std::string command = Quoted(FullPath(exeName_)) + " -r ";
    if (HasSwitch('e')) command += Quoted("-e" + platform::ExtractFileName(loader)) + " ";
    command += Quoted("-s" + RemoveBackslash(platform::ExtractFileDir(loader)));
    if (HasSwitch('c')) command += " -c";
    // Failing to add the entry throws, since the run could not be finished after the restart.
    if (!AddRunOnceEntry("TamselUnfinished", command, true))
        throw IEInstall("Cannot register the install to be run on reboot in the RunOnce key in the registry");
}

void TCustomInstall::AddUnfinished(const std::string& name, int kind) {
    const std::string key = RecordKey() + "\\Unfinished";
    // Counted before writing, so Process registers the RunOnce entry for every deferred item.
    ++deferredReboots_;
    try {
        // Kind 1 marks a file to delete and kind 0 a container to resume, as ResumeAfterReboot
        // reads them.
        RegWriteString(kMachine, key, name, std::to_string(kind));
    } catch (const platform::Exception&) {
        RaiseUnfinishedBusiness();
    }
}

std::vector<std::string> TCustomInstall::ReadUnfinished() {
    const std::string key = RecordKey() + "\\Unfinished";
    std::vector<std::string> lines;
    TtmslRegistry registry;
    registry.SetRootKey(platform::RegRoot::LocalMachine);
    // No Unfinished key gives an empty list.
    if (!registry.OpenKey(key, false)) return lines;
    for (const std::string& name : registry.GetValueNames()) {
        std::string data;
        try {
            data = registry.ReadString(name);
        } catch (const platform::Exception&) {
            // A value that is not a string is listed with empty data.
        }
        // Each line is name;data, split again by ResumeAfterReboot.
        lines.push_back(name + ";" + data);
    }
    return lines;
}

// Throws through RecordKey when there is no record.
void TCustomInstall::ClearUnfinished() { RegDeleteKeyTree(kMachine, RecordKey() + "\\Unfinished"); }

void TCustomInstall::ResumeAfterReboot() {
    running_ = true;
    runStart_ = platform::Now();
    // The record must already exist; without one, ReadUnfinished throws.
    Context().InstallRecordKey = FindInstallRecord(false);
    ApplyRecordedLanguage();
    const std::vector<std::string> lines = ReadUnfinished();
    // The list is cleared before its entries are acted on, so a failure partway leaves none to
    // replay.
    ClearUnfinished();
    for (const std::string& line : lines) {
        const std::string name = GetItem(line, 1, ';');
        const std::optional<std::int32_t> parsed = platform::ParseInteger(GetItem(line, 2, ';'));
        // A kind that is not an integer stops the resume, naming the line.
        if (!parsed) throw IEInstall("There is an invalid entry for the unfinished install list %s", {line});
        const int kind = *parsed;
        // Kind 1 deletes the named file and kind 0 resumes every container of that name; other
        // kinds are ignored.
        if (kind == 1) {
            DeleteLeftover(name);
        } else if (kind == 0) {
            for (TInstallContainer* container : Context().GlobalContainerList.Items())
                if (Context().GlobalContainerList.IndexOf(container) >= 0 &&
                    platform::SameNameIgnoringCase(container->Name(), name))
                    container->ResumeAfterReboot();
        }
    }
    // A resumed run ends like a run that went straight through.
    FinishGoodInstall();
}

void TCustomInstall::Cleanup() {
    // Cleanup runs only for a loading-program setup started with -c, not with -d and not at design
    // time.
    if (!useLoadingProgram_ || !HasSwitch('c') || HasSwitch('d') || IsDesigning()) return;
    bool cleanup = true;
    if (OnBeforeCleanup) OnBeforeCleanup(*this, cleanup);
    if (!cleanup) return;
    auto& files = platform::Files();
    const std::string exe = FullPath(exeName_);
    const std::string exeDir = RemoveBackslash(platform::ExtractFileDir(exe));
    // Each presetup file is deleted from the program's folder by its file name alone.
    for (const std::string& line : presetupFiles_) {
        const std::string name = platform::ExtractFileName(platform::TrimControls(line));
        if (name.empty()) continue;
        DeleteLeftover(exeDir + "\\" + name);
    }
    const std::string batch = CreateTempFileWithExt(".bat");
    // Only the temporary copy the loading program made is ever removed: a
    // setup started with -c from its distribution folder keeps it.
    const std::string temp = platform::CurrentSystemRoot().Facts().TempDir();
    std::string text;
    // With temp C:\Temp and the program in C:\Temp\s, the batch erases the program and the whole
    // of C:\Temp\s; in every case it erases its .PIF and itself.
    if (!temp.empty() && IsBelow(exeDir, FullPath(temp)))
        text = "ERASE " + Quoted(exe) + "\r\nDELTREE /Y " + Quoted(exeDir) + "\r\n";
    text += "ERASE " + Quoted(platform::ChangeFileExt(batch, ".PIF")) + "\r\n";
    text += "ERASE " + Quoted(batch) + "\r\n";
    platform::FileStream out = files.Open(batch, platform::FileMode::Create);
    out.WriteBuffer(text.data(), text.size());
    // RunCleanupBatch runs this batch when the install is destroyed.
    batchName_ = batch;
    startBatch_ = true;
}

void TCustomInstall::RemoveInstallRecord() {
    const std::string key = Context().InstallRecordKey;
    // Without a record there is nothing to remove.
    if (key.empty()) return;
    const std::string temp = FullPath(platform::CurrentSystemRoot().Facts().TempDir());
    try {
        TtmslRegistry registry;
        registry.SetRootKey(platform::RegRoot::LocalMachine);
        if (registry.OpenKey(key, false)) {
            for (const std::string& sub : registry.GetKeyNames()) {
                const std::string local = platform::TrimControls(RegReadString(kMachine, key + "\\" + sub, "LocalFile", ""));
                // Downloaded copies live in the temporary directory; nothing else is deleted.
                if (!local.empty() && IsBelow(FullPath(local), temp)) {
                    DeleteLeftover(local);
                }
                // Each subkey is removed whether or not its file was deleted.
                RegDeleteKeyTree(kMachine, key + "\\" + sub);
            }
        }
        RegDeleteKeyTree(kMachine, key);
        TtmslRegistry parent;
        parent.SetRootKey(platform::RegRoot::LocalMachine);
        // The records key, and then its parent key, are removed only when nothing else is left
        // under them.
        if (parent.OpenKey(kRecordsKey, false) && !parent.HasSubKeys()) {
            RegDeleteKeyTree(kMachine, kRecordsKey);
            TtmslRegistry tamsel;
            tamsel.SetRootKey(platform::RegRoot::LocalMachine);
            if (tamsel.OpenKey("\\Software\\Tamsel", false) && !tamsel.HasSubKeys())
                RegDeleteKeyTree(kMachine, "\\Software\\Tamsel");
        }
    } catch (const platform::Exception&) {
        // Removing the record never fails the ending.
    }
}

}  // namespace installer
