#include "installer/verdict/SinceInstalled.h"

#include <algorithm>

#include "installer/registry/UninstallFiles.h"
#include "platform/core/hostio/HostIo.h"
#include "platform/core/runtime/Text.h"
#include "platform/windows/sysroot/SystemRoot.h"
#include "platform/windows/sysroot/WinPath.h"

namespace installer {
namespace {

// The file's host times; exists false when the path names no file there.
platform::FileStamp HostTimes(const std::string& path) {
    try {
        return platform::StampOf(platform::Files().HostPath(path));
    } catch (const std::exception&) {
        return {};  // refused by the file layer: nothing to tell
    }
}

// Programs, libraries and shortcuts: what a user runs, never edits.
bool IsRunNotEdited(const std::string& path) {
    const std::string ext = platform::AsciiUpper(platform::ExtractFileExt(path));
    for (const char* kind : {".EXE", ".DLL", ".OCX", ".BLL", ".LNK", ".URL"})
        if (ext == kind) return true;
    return false;
}

}  // namespace

std::optional<std::int64_t> ProgramsWrittenAt(const std::vector<std::pair<std::string, std::string>>& logged) {
    // The earliest: a program written again later (a reinstall) moves no file's judgement towards removal.
    std::optional<std::int64_t> earliest;
    for (const auto& [path, stamp] : logged) {
        if (platform::AsciiUpper(platform::ExtractFileExt(path)) != ".EXE") continue;
        const platform::FileStamp times = HostTimes(path);
        // The status-change time: set when the file was written here, whatever date it carries.
        if (times.exists) earliest = std::min(earliest.value_or(times.ctimeNs), times.ctimeNs);
    }
    return earliest;
}

SinceInstalled ChangedSinceInstalled(const std::string& path, const std::vector<std::string>& stamps,
                                     std::optional<std::int64_t> installedAt) {
    const std::string now = FileStamp(path);
    bool installed = false, unstamped = false, found = false;
    for (const std::string& stamp : stamps) {
        if (!stamp.empty() && stamp == now) return SinceInstalled::AsLeft;
        unstamped |= stamp.empty();
        found |= stamp == kFoundStamp;
        installed |= !stamp.empty() && stamp != kFoundStamp;
    }
    if (installed) return SinceInstalled::Changed;
    if (unstamped && installedAt && !IsRunNotEdited(path)) {
        const platform::FileStamp times = HostTimes(path);
        if (times.exists && times.mtimeNs > *installedAt) return SinceInstalled::Changed;
    }
    // A later setup found what an older one installed and left it alone
    // (changed by the user, or newer than its own): not to be removed.
    if (found) return SinceInstalled::Found;
    return unstamped ? SinceInstalled::Unstamped : SinceInstalled::AsLeft;
}

}  // namespace installer
