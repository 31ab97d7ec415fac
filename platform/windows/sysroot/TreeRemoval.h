#pragma once
// Removing a folder tree of the host by handle: each folder is opened from
// its parent's handle and each entry removed by its name in that handle, so
// the work grows with the number of entries, not with their depth (a walk
// by path strings would resolve the whole path again at every step). Only
// one folder is open at a time, however deep the tree. Used by the file
// system of the root, which has checked the top folder's path.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <utility>

namespace platform {

// An entry as the host knows it, whatever name reaches it.
using EntryKey = std::pair<std::uint64_t, std::uint64_t>;  // device, inode

// Removes everything below folder, then folder itself. Nothing is followed:
// a link met inside is removed as the entry it is, and the walk never leaves
// the tree (a folder swapped for a link on the way is not entered). An entry
// whose key is in keep stays, and so do the folders that hold it; with
// lockedStays, so does a file any process holds an advisory lock on. Each
// removal goes through the host file layer's Remove fault. False when
// anything stayed, or folder is no real folder.
bool RemoveTreeByHandle(const std::filesystem::path& folder, const std::set<EntryKey>& keep,
                        bool lockedStays = false);

}  // namespace platform
