/*
 * Judges a file by comparing its current FileStamp with each stamp its uninstall log entries
 * recorded.
 */
#include "installer/registry/ChangedSinceInstalled.h"

#include "installer/registry/UninstallFiles.h"

namespace installer {

SinceInstalled ChangedSinceInstalled(const std::string& path, const std::vector<std::string>& stamps) {
    const std::string now = FileStamp(path);
    bool installed = false, unstamped = false;
    for (const std::string& stamp : stamps) {
        // A matching stamp decides at once, whatever entries follow.
        if (!stamp.empty() && stamp == now) return SinceInstalled::AsLeft;
        unstamped |= stamp.empty();
        installed |= !stamp.empty() && stamp != kFoundStamp;
    }
    if (installed) return SinceInstalled::Changed;
    if (unstamped) return SinceInstalled::Unstamped;
    // No entries gives AsLeft; otherwise every stamp was kFoundStamp.
    return stamps.empty() ? SinceInstalled::AsLeft : SinceInstalled::Found;
}

}  // namespace installer
