#pragma once
// How a file stands against what its product's logs recorded for it: the
// one judgement the install over an earlier one, the uninstall and the
// database engine's release make before they touch a file a setup logged.
//
// Each entry of the file says what a setup recorded: the stamp it left the
// file with (FileStamp), "found" (kFoundStamp: it was there and the setup
// left it alone) or nothing (an older setup that kept no stamps). A stamp
// equal to the file's own wins: the file is as a setup left it. Otherwise
// any stamp means a setup installed it and it changed since. A "found"
// entry beside an unstamped one means a later setup found what an older one
// installed changed. Under unstamped entries alone the file's own time
// tells: a file the user edits (not a program, library or shortcut) that was
// modified after the installation's programs were written changed since;
// otherwise nothing proves either way. The judgement keeps a file more
// often, never removes it more often.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace installer {

enum class SinceInstalled {
    AsLeft,     // as a setup left it (a stamp says so, or no entry says otherwise)
    Changed,    // a setup installed it, and it changed since
    Found,      // a setup found it there and left it alone, and no stamp says more
    Unstamped,  // only entries without stamps, and its time does not tell it changed
};

// When the installation's own programs (the ".EXE" files its log lists)
// were written on this machine: the earliest such time in nanoseconds since
// 1970; nothing when none of them is there. logged holds the log's (path,
// stamp) pairs.
std::optional<std::int64_t> ProgramsWrittenAt(const std::vector<std::pair<std::string, std::string>>& logged);

// stamps are those of every entry of path, in log order. installedAt is
// ProgramsWrittenAt of the product's log; without it an unstamped file
// counts as left as it was.
SinceInstalled ChangedSinceInstalled(const std::string& path, const std::vector<std::string>& stamps,
                                     std::optional<std::int64_t> installedAt);

}  // namespace installer
