#pragma once
// The database engine's part of an uninstall: the product's installs of the
// engine (its uninstall key's "BDE" subkey, "Entries") are taken off the
// engine's "UseCount", in one save with the removal of that subkey, so a run
// killed and started again counts them off once. When no use is left, the
// engine's registration goes too, and its merged configuration file when it
// is as the last install left it (its "ConfigStamp"); a changed one stays
// with the user's aliases. A "UseCount" that cannot be read counts other
// users: the engine stays. The engine's files are in the product's file log
// and go by their own counts. What a killed configuration merge left beside
// the configuration (its temporary "<file>.XXXXXX" files) goes with the
// product's use of the engine.
#include <optional>
#include <string>
#include <vector>

#include "installer/uninstaller/FileRemoval.h"
#include "installer/uninstaller/Uninstaller.h"

namespace installer {

// uninstallKey is below HKEY_LOCAL_MACHINE without a leading '\'. A removed
// configuration file is added to result.removed and its folder to folders;
// a failed registry write to result.failed, the engine then left as it was.
// The configuration file when it had to go and could not.
std::optional<LeftFile> ReleaseDatabaseEngine(const std::string& uninstallKey, const platform::HeldFiles& running,
                                              UninstallResult& result, std::vector<std::string>& folders);

// Whether a file the product's log lists is the copy of the configuration
// template a merge works from ("IDAPI32.CNF", or "IDAPINEW<n>.CNF" beside
// another file of that name) in the registered configuration's folder: a
// merge that finished removed it, and the merge itself changed it, so its
// stamp says nothing of the user.
bool IsMergeTemplateCopy(const std::string& path);

}  // namespace installer
