#pragma once
// Removing one file an uninstall is done with, as Windows would: a file a
// running program holds (listed as in use, run, open or locked) stays.
#include <optional>
#include <string>

#include "installer/uninstaller/Uninstaller.h"
#include "platform/core/hostio/HeldFiles.h"

namespace installer {

// A file a run had to remove and could not, with the stamp its next run
// judges it by (the one the install recorded).
struct LeftFile {
    std::string path;
    std::string stamp;
};

// Nothing when the file went; otherwise why it stays (InUse or NotRemoved).
std::optional<UninstallReason> RemoveFile(const std::string& path, const platform::HeldFiles& running);

}  // namespace installer
