/*
 * Deletes one file for an uninstall, leaving any file a running program holds, and reports why a
 * file stayed.
 */
#include "installer/uninstaller/FileRemoval.h"

#include "platform/windows/sysroot/SystemRoot.h"

namespace installer {

std::optional<UninstallReason> RemoveFile(const std::string& path, const platform::HeldFiles& running) {
    platform::WinFileSystem& files = platform::Files();
    if (files.IsHeldBy(path, running)) return UninstallReason::InUse;
    if (!files.DeleteFile(path)) return UninstallReason::NotRemoved;
    return std::nullopt;
}

}  // namespace installer
