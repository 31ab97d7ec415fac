/*
 * Runs a setup distribution from a loading program on the host. It finds setup.1 either inside the
 * program itself, through a self-extractor trailer, or beside it. It extracts every archive member
 * into a new private folder under the root's temporary directory and starts the first member with
 * the arguments the setup expects. RunLoadingProgram chains UnpackSetup, RunHostProgram and
 * removal of the folder; the folder is kept if a RunOnce entry names it. UnpackSetup removes the
 * folder on any failure after creating it, and any error before the start prints a message and
 * gives status 1.
 */
#include "installer/loader/LoadingProgram.h"

#include <cstring>
#include <iostream>

#include "installer/archive/ArchiveCodec.h"
#include "installer/base/Strings.h"
#include "installer/distribution/trailer/Trailer.h"
#include "installer/registry/RegistryRoutines.h"
#include "installer/registry/TmslRegistry.h"
#include "platform/core/hostio/HostIo.h"
#include "platform/core/hostio/HostProgram.h"
#include "platform/core/runtime/Format.h"
#include "platform/core/runtime/PathCase.h"
#include "platform/core/runtime/Text.h"
#include "platform/windows/sysroot/SystemRoot.h"
#include "platform/windows/sysroot/WinPath.h"

namespace installer {
namespace fs = std::filesystem;
namespace {

// The Windows path of a host file inside the root, whichever way either
// path reaches it (the root may be named through a symbolic link).
std::string WinPathInRoot(const fs::path& host) {
    auto& files = platform::Files();
    std::error_code ec;
    // Both paths are canonicalized, so a root reached through a symbolic link still matches. If
    // either fails, the plain WinPathOf below is used.
    const fs::path real = fs::canonical(host, ec);
    const fs::path root = fs::canonical(files.Root(), ec);
    if (!real.empty() && !root.empty()) {
        // For root /r and file /r/C/x, rel is C/x. A file outside the root gives a rel starting
        // with "..", which falls through to WinPathOf.
        const fs::path rel = real.lexically_relative(root);
        if (!rel.empty() && *rel.begin() != "..") return files.WinPathOf(files.Root() / rel);
    }
    return files.WinPathOf(host);
}

struct Source {
    std::string archive;     // Windows path of the file holding setup.1
    std::int32_t offset = 0;  // where setup.1 starts in it
    bool selfExtracting = false;
};

Source FindSetupArchive(const std::string& exe) {
    // The trailer gives the offset where setup.1 begins inside the program file.
    if (const std::optional<SelfExtractorTrailer> trailer = FindTrailer(exe)) return {exe, trailer->SetupStart, true};
    // A plain loading program: setup.1 lies beside it.
    const std::string beside = platform::ExtractFilePath(exe) + "setup.1";
    if (!platform::Files().FileExists(beside))
        throw ELoadingProgram(platform::Format("%s holds no setup archive and no setup.1 lies beside it", {exe}));
    return {beside, 0, false};
}

// A new folder only this user may enter, below the root's temporary directory.
fs::path MakePrivateFolder() {
    auto& files = platform::Files();
    const std::string temp = files.Facts().TempDir();
    // An empty or uncreatable temporary path ends the run before any folder exists, so there is
    // nothing to remove.
    if (temp.empty() || !files.ForceDirectories(temp))
        throw ELoadingProgram(platform::Format("Cannot create the temporary directory %s", {temp}));
    int error = 0;
    // error receives the system error number, which the message turns into text with strerror.
    const std::optional<fs::path> folder = platform::MakePrivateFolder(files.HostPath(temp), "setup", error);
    if (!folder)
        throw ELoadingProgram(platform::Format("Cannot create a folder in %s: %s", {temp, std::strerror(error)}));
    return *folder;
}

void RemoveFolder(const fs::path& folder) {
    std::error_code ec;
    // Errors are ignored, so cleanup never replaces the exception being rethrown or changes the
    // exit status.
    fs::remove_all(folder, ec);
}

}  // namespace

SetupStart UnpackSetup(const fs::path& self, const std::vector<std::string>& arguments) {
    std::string exe;
    try {
        exe = WinPathInRoot(self);
    } catch (const platform::Exception&) {
        throw ELoadingProgram(platform::Format(
            "%s lies outside the system root %s; copy it into the root or set VOREL_SYSROOT",
            {self.string(), platform::Files().Root().string()}));
    }
    const Source source = FindSetupArchive(exe);
    SetupStart start;
    // The folder is made before the try block, so every failure inside it can remove the folder.
    start.Folder = MakePrivateFolder();
    try {
        const std::string folder = WinPathInRoot(start.Folder);
        ArchiveCodec codec;
        codec.SetCompressedFile(source.archive);
        // Offset 0 for a plain setup.1; otherwise the trailer's start inside the program.
        codec.Offset = source.offset;
        const std::vector<std::string> members = codec.MemberNames();
        if (members.empty())
            throw ELoadingProgram(platform::Format("The setup archive in %s is empty", {source.archive}));
        codec.ExtractDirectory = folder;
        // Every member is extracted, presetup files included.
        codec.SetFilesToProcess(members);
        codec.Extract();
        // The first member is the setup program.
        start.Program = start.Folder / platform::ExtractFileName(members.front());
        std::error_code denied;
        // replace gives the owner read, write and execute, and clears all group and other bits.
        fs::permissions(start.Program, fs::perms::owner_all, fs::perm_options::replace, denied);
        if (denied)
            throw ELoadingProgram(platform::Format("Cannot make %s executable", {start.Program.string()}));
    } catch (...) {
        RemoveFolder(start.Folder);
        throw;
    }
    // The second argument names the loading program; "*l" is a switch the setup skips.
    start.Arguments.push_back("-s" + RemoveBackslash(platform::ExtractFileDir(exe)));
    // For C:\\Dist\\setup.exe the arguments start "-sC:\\Dist", then "-esetup.exe" for a
    // self-extractor or "*lsetup.exe" for a plain loader, then "-c". The user's arguments follow,
    // with *TODISK in any letter case turned into "-f".
    start.Arguments.push_back((source.selfExtracting ? "-e" : "*l") + platform::ExtractFileName(exe));
    start.Arguments.push_back("-c");
    for (const std::string& argument : arguments)
        start.Arguments.push_back(platform::SameNameIgnoringCase(argument, "*TODISK") ? "-f" : argument);
    return start;
}

bool NeededAfterRestart(const fs::path& folder) {
    std::string win;
    try {
        // The trailing backslash stops a folder named setup1 from matching a command that names
        // setup10.
        win = AddBackslash(WinPathInRoot(folder));
    } catch (const platform::Exception&) {
        return false;
    }
    TtmslRegistry registry;
    registry.SetRootKey(platform::RegRoot::LocalMachine);
    // Without a RunOnce key nothing waits for the folder.
    if (!registry.OpenKey(kRunOnceKey, false)) return false;
    for (const std::string& name : registry.GetValueNames()) {
        std::string command;
        try {
            command = registry.ReadString(name);
        } catch (const platform::Exception&) {
            // An unreadable value is skipped; the other entries are still checked.
            continue;
        }
        // The match is a case-insensitive substring test anywhere in the command.
        if (platform::AsciiUpper(command).find(platform::AsciiUpper(win)) != std::string::npos) return true;
    }
    return false;
}

int RunLoadingProgram(const fs::path& self, const std::vector<std::string>& arguments) {
    SetupStart start;
    try {
        start = UnpackSetup(self, arguments);
    } catch (const std::exception& e) {
        std::cerr << "setup: " << e.what() << '\n';
        return 1;
    }
    const platform::HostProgramRun run = platform::RunHostProgram(start.Program, start.Arguments, start.Folder);
    if (!run.started)
        std::cerr << "setup: cannot start " << start.Program.string() << ": " << std::strerror(run.error) << '\n';
    // A setup that could not start reports status 1.
    const int status = run.started ? run.exitStatus : 1;
    // The folder stays when a RunOnce command will still need files in it after a restart.
    if (!NeededAfterRestart(start.Folder)) RemoveFolder(start.Folder);
    return status;
}

}  // namespace installer
