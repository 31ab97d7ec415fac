#pragma once
// How a file stands against what its product's uninstall log recorded for
// it: the one judgement both an install over an earlier one and an
// uninstall make before they touch a file the log lists.
#include <string>
#include <vector>

namespace installer {

enum class SinceInstalled {
    AsLeft,     // no stamp says otherwise: it is as a setup left it
    Changed,    // a setup installed it, and it differs from every stamp since
    Found,      // every entry says a setup found it there and left it alone
    Unstamped,  // only a log without stamps (an older setup's) lists it
};

// stamps are those of every log entry of path, in log order (FileStamp,
// kFoundStamp or "" for an entry without one). A stamp equal to the file's
// own wins; then any install stamp makes the file changed.
SinceInstalled ChangedSinceInstalled(const std::string& path, const std::vector<std::string>& stamps);

}  // namespace installer
