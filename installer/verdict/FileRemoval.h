#pragma once
// Removing a file a setup is done with, as Windows would, asked one way by
// the install, the uninstall and the database engine's release: a file a
// running program holds (listed as in use, run, open or locked) stays, and
// a file that stays always says why.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/hostio/HeldFiles.h"

namespace installer {

// Why a file could not be removed.
enum class NotRemoved {
    InUse,    // a running program holds it
    Refused,  // the host would not let it go
};

// Whether a running program holds the file: listed as in use, or run, open
// or locked by a process of the snapshot (or locked by anyone).
bool IsHeld(const std::string& path, const platform::HeldFiles& running);

// Removes the file unless it is held; nothing when it went (or was gone).
std::optional<NotRemoved> RemoveFile(const std::string& path, const platform::HeldFiles& running);

// How a setup's order log tells of a file that stayed: "Could not remove
// <path>: in use" (or "refused").
std::string CouldNotRemove(const std::string& path, NotRemoved why);

// The temporary files a writer stopped before it renamed them over path
// left beside it (".<name>.<process>-<n>.part" of a process no longer
// running), as Windows paths; they belong to whoever owns path.
std::vector<std::string> AbandonedPartsOf(const std::string& path);

}  // namespace installer
