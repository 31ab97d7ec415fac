// The install engine's build mode (-b: archives, net file list and the
// self-extracting setup.exe in the build directory) and its diskette mode
// (-f: the self-extracting executable written onto diskettes).
#include <array>

#include "installer/base/Strings.h"
#include "installer/components/EngineContext.h"
#include "installer/components/TamselPath.h"
#include "installer/distribution/BuildInf.h"
#include "installer/distribution/SelfExtractor.h"
#include "installer/files/InstallFile.h"
#include "installer/install/Install.h"
#include "installer/base/services/AppServices.h"
#include "installer/translator/IException.h"
#include "installer/translator/Translator.h"
#include "platform/core/runtime/PathCase.h"
#include "platform/core/runtime/Text.h"
#include "platform/windows/sysroot/SystemRoot.h"
#include "platform/windows/sysroot/WinPath.h"

namespace installer {
namespace {

constexpr const char* kLoaderName = "TamselLoadProgram.exe";
// Block size used by CopyBytes for each read and write.
constexpr std::size_t kDiskBlock = 8192;

// D + name, with '\' only when D lacks one.
std::string InDirectory(const std::string& directory, const std::string& name) {
    return AddBackslash(directory) + name;
}

// Shows a failure of the build or the transfer and marks it in failed;
// the program then ends.
void ShowAndTerminate(const std::function<void()>& body, bool& failed) {
    try {
        body();
    } catch (const std::exception& e) {
        failed = true;
        Services().ShowException(e);
    }
    Services().Terminate();
}

// Writes count bytes of in, from its current position, into a new file;
// false when the file cannot be made or takes fewer bytes. A file cut short
// is removed, so a diskette never holds a truncated program.
bool CopyBytes(platform::FileStream& in, std::int64_t count, const std::string& to) {
    platform::FileStream out;
    try {
        out = platform::Files().Open(to, platform::FileMode::Create);
    } catch (const platform::Exception&) {
        return false;
    }
    std::array<char, kDiskBlock> block;
    while (count > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(count, kDiskBlock));
        const std::size_t got = in.Read(block.data(), want);
        // A short read and a short write are treated alike. Resetting out closes the file before
        // it is deleted.
        if (got != want || out.Write(block.data(), got) != got) {
            out = platform::FileStream();
            try {
                platform::Files().DeleteFile(to);
            } catch (const platform::Exception&) {
                // What stays is reported with the failure all the same.
            }
            return false;
        }
        count -= static_cast<std::int64_t>(got);
        // Messages are processed between blocks so the program keeps responding during a long
        // copy.
        Services().ProcessMessages();
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------- build

void TCustomInstall::BuildFromInfFile() {
    ShowAndTerminate([this] {
        // BUILD.INF sits beside the running executable. A missing file and an empty file each have
        // their own message, and only the first line is used, as the build directory.
        const std::string inf = platform::ExtractFilePath(exeName_) + "BUILD.INF";
        const auto lines = ReadBuildInf(inf);
        if (!lines)
            throw IEInstall(
                "Need to have a BUILD.INF file in this directory with the first line specifying the build directory");
        if (lines->empty())
            throw IEInstall("Must be 1 line in BUILD.INF. This line should specify the build directory");
        BuildDistributables(exeName_, lines->front(), true);
    }, aborted_);
}

void TCustomInstall::BuildDistributables(const std::string& exe, const std::string& directory, bool selfExtract) {
    // A self-extracting build packs the loading program, so it cannot be made without one.
    if (selfExtract && !useLoadingProgram_)
        throw IEInstall(
            "Cannot build a stand alone executable if the UseLoadingProgram property of the TInstall is set to False");
    CopyLoadingProgram(directory, exe);
    // The install's own archive target is saved, pointed at files.1 for the build, and restored on
    // both the success and the failure path.
    TCustomPathSpecifier* savedType = ArchiveFileType();
    const std::string savedFile = ArchiveFile();
    PutArchive(nullptr, InDirectory(directory, "files.1"));
    try {
        // Traditional forces net files to local and web forces files to net, while traditional-net
        // keeps each file as it is; only the two net kinds write a file list.
        switch (distributeType_) {
            case dtTraditional:
                Compress({coRelocateArchives, coUnused2, coForceNetFilesLocal, coIncludeExcluded});
                break;
            case dtWeb:
                Compress({coRelocateArchives, coUnused2, coForceFilesNet, coIncludeExcluded});
                WriteNetFileList();
                break;
            case dtTraditionalNet:
                Compress({coRelocateArchives, coUnused2, coIncludeExcluded});
                WriteNetFileList();
                break;
        }
    } catch (...) {
        PutArchive(savedType, savedFile);
        throw;
    }
    PutArchive(savedType, savedFile);
    // The self-extractor joins setup.exe with the setup.1 and files.1 made above.
    if (selfExtract)
        CreateSelfExtractor(InDirectory(directory, "setup.exe"), InDirectory(directory, "setup.1"),
                            InDirectory(directory, "files.1"));
}

void TCustomInstall::CopyLoadingProgram(const std::string& directory, const std::string& exe) {
    auto& files = platform::Files();
    // Without the loading program, the executable itself is copied under its own name; with it,
    // setup.1 is packed first and the loader is copied in as setup.exe.
    if (!useLoadingProgram_) {
        const std::string target = InDirectory(directory, platform::ExtractFileName(exe));
        files.ForceDirectories(directory);
        if (!files.CopyFile(exe, target, false))
            throw IEInstall("Cannot copy the installation application from %s to %s", {exe, target});
        return;
    }
    try {
        CreateSetupArchive(directory, exe);
    } catch (const EtcDiskFull&) {
        throw IEInstall(
            "The disk that you have specified has been determined to be either too full or is corrupt while trying "
            "to copy the SETUP.1 archive file. You should probably clear all files off of the drive. Minimally, you "
            "should leave enough space on the drive for the SETUP.1 archive file.");
    }
    const std::string library = GetTamselPath(false);
    if (library.empty())
        throw IEInstall("The HKEY_LOCAL_MACHINE | %s key in the registry is either missing or points to an invalid "
                        "Tamsel directory",
                        {kTamselLibraryKey});
    const std::string loader = library + "\\" + kLoaderName;
    if (!files.FileExists(loader)) throw IEInstall("The loader program %s was not found", {loader});
    const std::string target = InDirectory(directory, "setup.exe");
    if (!files.CopyFile(loader, target, false) || !files.MarkExecutable(target))
        throw IEInstall("Cannot copy the loading program from %s to %s", {loader, target});
}

void TCustomInstall::CreateSetupArchive(const std::string& directory, const std::string& exe) {
    if (platform::IsBlank(exe)) throw IEInstall("Cannot create setup file. Executable is blank");
    if (!platform::Files().FileExists(exe)) throw IEInstall("TInstall: Cannot find the executable file %s", {exe});
    const std::string archive = InDirectory(directory, "setup.1");
    // Each file packs through a temporary install file without container.
    auto pack = [&](const std::string& path, TlzhCommand mode) {
        auto& file = Owner().Create<TCustomInstallFile>(path);
        try {
            file.SetNet(false);
            file.AddToArchive = mode;
            file.PutArchive(nullptr, archive);
            file.CompressFile();
        } catch (...) {
            file.Free();
            throw;
        }
        file.Free();
    };
    pack(exe, lzcOverwrite);
    for (const std::string& presetup : presetupFiles_) pack(presetup, lzcOnlyAdd);
}

void TCustomInstall::Compress(TCompressOptions options) {
    // Every net mark is cleared before compressing, so no mark from an earlier build reaches the
    // net list written afterward.
    for (TCustomInstallFile* file : Context().GlobalInstallFileList.Items()) file->MarkDistributionNetFile(false);
    TFileContainer::Compress(options);
}

void TCustomInstall::WriteNetFileList() {
    const std::string directory =
        RemoveBackslash(platform::ExtractFileDir(ArchiveFile())) + "\\" + NetSubdirectory();
    platform::Files().ForceDirectories(directory);
    std::vector<NetFileEntry> entries;
    // Entries follow the order of the global file list.
    for (TCustomInstallFile* file : Context().GlobalInstallFileList.Items())
        if (file->IsDistributionNetFile()) entries.push_back(file->NetEntry());
    const std::string bytes = EncodeNetFileList(entries);
    platform::FileStream out = platform::Files().Open(directory + "\\filelist.lst", platform::FileMode::Create);
    out.WriteBuffer(bytes.data(), bytes.size());
}

void TCustomInstall::CreateSelfExtractor(const std::string& exe, const std::string& setup1, const std::string& files1) {
    installer::CreateSelfExtractor(exe, setup1, files1);
}

void TCustomInstall::AddPresetupFile(const std::string& fileName, bool check) {
    // With check set, a name already present is skipped; the comparison ignores directory and
    // case.
    if (check) {
        const std::string name = platform::ExtractFileName(fileName);
        for (const std::string& line : presetupFiles_)
            if (platform::SameNameIgnoringCase(platform::ExtractFileName(line), name)) return;
    }
    presetupFiles_.push_back(fileName);
}

// ---------------------------------------------------------------- diskettes

void TCustomInstall::TransferToFloppies(const std::string& drive) {
    auto body = [&] {
        BusyCursor busy;
        if (!HasSwitch('e'))
            throw IEInstall(
                "Sorry... You can only transfer this installation to floppies through the self-extracting file. "
                "Usage example: setup.exe *TODISK");
        const std::string exe = GetArchiveFilePath();
        // The trailer gives the offsets of the executable's parts.
        const SelfExtractorTrailer trailer = ReadSelfExtractorTrailer(exe);
        const std::string disk = AddBackslash(drive);
        // A drive that is not there is missing, not full.
        if (!platform::Files().DirectoryExists(disk)) throw IEInstall("The drive %s is missing", {drive});
        ShowStatus(TranslateString("Transferring this installation to floppies. Please wait..."));
        try {
            platform::FileStream in = platform::Files().Open(exe, platform::FileMode::Read);
            // The first copy takes the first SetupStart bytes as setup.exe. The second continues
            // from that point and takes SetupEnd - SetupStart + 1 bytes, since the end is
            // inclusive: 1000 to 1999 is 1000 bytes.
            if (!CopyBytes(in, trailer.SetupStart, disk + "setup.exe") ||
                !platform::Files().MarkExecutable(disk + "setup.exe"))
                throw IEInstall("Cannot create setup.exe on the A drive. Probably not enough room");
            if (!CopyBytes(in, std::int64_t{trailer.SetupEnd} - trailer.SetupStart + 1, disk + "setup.1"))
                throw IEInstall("Cannot create setup.1 on the A drive. Probably not enough room");
        } catch (...) {
            ClearStatus();
            throw;
        }
        ClearStatus();
        // A distribution without files.1 has nothing more to span.
        if (!trailer.HasFiles()) return;
        TTmslCompress& compressor = *Context().GlobalCompressor;
        // Busy state is ended while the prompt is shown and restored afterwards, and Cancel
        // throws, which stops the spanning.
        compressor.OnNewDisk = [](TTmslCompress&, int diskNumber, std::string&) {
            Services().EndBusy();
            const int answer = Services().ShowMessage(TranslateFmt("Please insert disk %d", {diskNumber}),
                                                      platform::MsgIcon::Question, platform::mbOKCancel);
            Services().BeginBusy();
            if (answer == platform::mrCancel) throw IEInstall("Aborted by user");
        };
        compressor.OnStatus = [](TTmslCompress&, TlzhFileStats&) { Services().ProcessMessages(); };
        // The handlers capture nothing from this call, yet they are removed on both paths so the
        // shared compressor carries none of them past the transfer.
        auto clear = [&] {
            compressor.OnNewDisk = nullptr;
            compressor.OnStatus = nullptr;
        };
        try {
            compressor.SetCompressedFile(exe);
            // Offset starts the spanning at files.1 inside the self-extracting executable.
            compressor.Offset = trailer.FilesStart;
            compressor.SpanToDisks(RemoveBackslash(disk), "files.1");
        } catch (...) {
            clear();
            throw;
        }
        clear();
    };
    ShowAndTerminate(body, aborted_);
}

}  // namespace installer
