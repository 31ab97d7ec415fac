#pragma once
// The database engine's part of an uninstall: the product's installs of the
// engine (its uninstall key's "BDE" subkey, "Entries") are taken off the
// engine's "UseCount", in one save with the removal of that subkey, so a run
// killed and started again counts them off once. When no use is left, the
// engine's registration goes too, and its merged configuration file when it
// is as the last install left it (its "ConfigStamp"); a changed one stays
// with the user's aliases. A "UseCount" that cannot be read counts other
// users: the engine stays. An install stopped before it counted its use
// leaves the engine registered with a "UseCount" of 0: the product's
// uninstall removes that registration, used by nobody, when the install's
// note says it came as far as the engine. The engine's files are in the product's file log
// and go by their own counts. What a stopped configuration merge left (the
// install library's noted copies, leftovers/MergeLeftovers.h) goes first,
// before the count: one that a running program holds keeps the product's
// use of the engine for the next run.
#include <optional>
#include <string>
#include <vector>

#include "installer/uninstaller/Uninstaller.h"
#include "installer/verdict/FileRemoval.h"

namespace installer {

// A file a run had to remove and could not, with the stamp its next run
// judges it by (the one the install recorded).
struct LeftFile {
    std::string path;
    std::string stamp;
};

// What a file that could not be removed is reported as.
UninstallReason ReasonOf(NotRemoved why);

// uninstallKey is below HKEY_LOCAL_MACHINE without a leading '\';
// cameToEngine: the product's install noted its merge (its template copy).
// Removed files are added to result.removed and their folders to folders; a
// failed registry write or removal to result.failed, the engine then left
// counted. The configuration file when it had to go and could not.
std::optional<LeftFile> ReleaseDatabaseEngine(const std::string& uninstallKey, bool cameToEngine,
                                              const platform::HeldFiles& running, UninstallResult& result,
                                              std::vector<std::string>& folders);

}  // namespace installer
