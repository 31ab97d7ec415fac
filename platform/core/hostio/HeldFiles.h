#pragma once
// Files that running programs hold: what a process other than this one runs
// (its executable) or has open (its file descriptors), as the host's /proc
// shows them at the moment of the snapshot, and the advisory locks on a
// file (a database engine's lock on its table, whoever holds it). On
// Windows such a file cannot be deleted; here the host would let it go from
// under the program, so the callers that delete ask first. Processes of
// other users cannot be looked into: their locks still count.
#include <cstdint>
#include <filesystem>
#include <set>
#include <utility>

namespace platform {

class HeldFiles {
public:
    // The files every other process runs or has open now.
    static HeldFiles OfOtherProcesses();

    // Whether a snapshotted process runs or has open the file the path names
    // (links followed), or any process holds an advisory lock on it.
    bool Holds(const std::filesystem::path& path) const;

    // The files of the snapshot, as (device, inode): a walk that meets
    // entries by handle compares them without a path.
    const std::set<std::pair<std::uint64_t, std::uint64_t>>& Entries() const { return held_; }

private:
    std::set<std::pair<std::uint64_t, std::uint64_t>> held_;  // (device, inode)
};

// Whether any process, this one too, holds an advisory (fcntl) lock, shared
// or exclusive, on any part of the file; a missing file is not locked, and
// neither is anything but a regular file (a pipe is never opened).
bool HasAdvisoryLock(const std::filesystem::path& path);
// The same for the entry name in the open folder folderFd (AT_FDCWD: a path).
bool HasAdvisoryLockAt(int folderFd, const char* name);

}  // namespace platform
