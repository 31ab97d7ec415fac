#include "platform/windows/sysroot/TreeRemoval.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/hostio/HeldFiles.h"
#include "platform/core/hostio/HostFault.h"

namespace platform {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

EntryKey keyOf(const struct stat& st) { return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)}; }

// The names in an open folder ("." and ".." left out); the descriptor stays open.
bool namesIn(int fd, std::vector<std::string>& names) {
    const int copy = ::dup(fd);
    if (copy < 0) return false;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return false;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return true;
}

bool removeAt(int fd, const std::string& name, int flags) {
    return !HostCallFails(HostCall::Remove) && ::unlinkat(fd, name.c_str(), flags) == 0;
}

// One folder of the walk: its key, the name it has in its parent, its
// entries and how far they are done.
struct Level {
    EntryKey key;
    std::string name;
    std::vector<std::string> names;
    std::size_t next = 0;
};

}  // namespace

// Depth first, one open folder at a time: going down opens the child from
// the current handle; going up opens ".." and checks it is the folder the
// walk came from (a folder moved meanwhile ends the walk), then removes the
// finished child by its name there. An entry that stays does not stop the
// walk: everything else still goes, as DELTREE does.
bool RemoveTreeByHandle(const std::filesystem::path& folder, const std::set<EntryKey>& keep, bool lockedStays) {
    int fd = ::open(folder.c_str(), kFolderFlags);
    if (fd < 0) return false;
    struct stat st {};
    std::vector<Level> path(1);
    if (::fstat(fd, &st) != 0 || !namesIn(fd, path.back().names)) {
        ::close(fd);
        return false;
    }
    path.back().key = keyOf(st);
    bool all = true;
    for (;;) {
        Level& level = path.back();
        if (level.next < level.names.size()) {
            const std::string& name = level.names[level.next++];
            if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno != ENOENT) all = false;  // a missing one went meanwhile
                continue;
            }
            if (keep.count(keyOf(st)) || (lockedStays && S_ISREG(st.st_mode) && HasAdvisoryLockAt(fd, name.c_str()))) {
                all = false;
                continue;
            }
            if (!S_ISDIR(st.st_mode)) {
                if (!removeAt(fd, name, 0) && errno != ENOENT) all = false;
                continue;
            }
            Level down;
            const int child = ::openat(fd, name.c_str(), kFolderFlags);
            struct stat opened {};
            // A folder replaced by something else since it was looked at is not entered.
            if (child < 0 || ::fstat(child, &opened) != 0 || keyOf(opened) != keyOf(st) ||
                !namesIn(child, down.names)) {
                if (child >= 0) ::close(child);
                all = false;
                continue;
            }
            down.key = keyOf(opened);
            down.name = name;
            ::close(fd);
            fd = child;
            path.push_back(std::move(down));
            continue;
        }
        if (path.size() == 1) break;
        const std::string finished = std::move(level.name);
        path.pop_back();
        const int parent = ::openat(fd, "..", kFolderFlags);
        ::close(fd);
        fd = parent;
        if (fd < 0 || ::fstat(fd, &st) != 0 || keyOf(st) != path.back().key) {
            if (fd >= 0) ::close(fd);
            return false;
        }
        if (!removeAt(fd, finished, AT_REMOVEDIR)) all = false;
    }
    ::close(fd);
    if (!all) return false;
    return !HostCallFails(HostCall::Remove) && ::rmdir(folder.c_str()) == 0;
}

}  // namespace platform
