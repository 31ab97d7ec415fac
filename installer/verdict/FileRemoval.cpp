#include "installer/verdict/FileRemoval.h"

#include "platform/core/hostio/PendingFile.h"
#include "platform/core/runtime/Format.h"
#include "platform/windows/sysroot/SystemRoot.h"
#include "platform/windows/sysroot/WinPath.h"

namespace installer {

bool IsHeld(const std::string& path, const platform::HeldFiles& running) {
    return platform::Files().IsHeldBy(path, running);
}

std::optional<NotRemoved> RemoveFile(const std::string& path, const platform::HeldFiles& running) {
    platform::WinFileSystem& files = platform::Files();
    try {
        if (!files.FileExists(path)) return std::nullopt;
        if (IsHeld(path, running)) return NotRemoved::InUse;
        if (!files.DeleteFile(path)) return NotRemoved::Refused;
    } catch (const std::exception&) {
        return NotRemoved::Refused;  // a path the file layer refuses
    }
    return std::nullopt;
}

std::string CouldNotRemove(const std::string& path, NotRemoved why) {
    return platform::Format("Could not remove %s: %s", {path, why == NotRemoved::InUse ? "in use" : "refused"});
}

std::vector<std::string> AbandonedPartsOf(const std::string& path) {
    platform::WinFileSystem& files = platform::Files();
    const std::string folder = platform::ExtractFileDir(path);
    std::vector<std::string> parts;
    try {
        if (!files.DirectoryExists(folder)) return parts;
        for (const std::string& name : platform::PendingFile::Abandoned(files.HostPath(folder), platform::ExtractFileName(path)))
            parts.push_back(folder + "\\" + name);
    } catch (const std::exception&) {
        // A folder the file layer refuses holds nothing of ours.
    }
    return parts;
}

}  // namespace installer
