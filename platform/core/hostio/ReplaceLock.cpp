/*
 * Serialises replacing files in one folder by holding an exclusive flock on that folder's
 * descriptor for a ReplaceLock's lifetime, and sweeps leftover saves named "." plus the file name
 * plus "." and six letters or digits. RemoveKilledSaves lists the folder first and removes
 * leftovers only when it can take that same lock without waiting.
 */
#include "platform/core/hostio/ReplaceLock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/core/hostio/HostIo.h"
#include "platform/core/runtime/Format.h"

namespace platform {

ReplaceLock::ReplaceLock(const std::filesystem::path& file) {
    std::filesystem::path folder = file.parent_path();
    // A path with no folder part names a file in the current folder.
    if (folder.empty()) folder = ".";
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        throw EHostIoError(Format("Cannot write %s: %s", {file.string(), std::strerror(errno)}));
    // The lock waits for any other holder to let go; a signal that interrupts the wait retries
    // instead of failing.
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        const int e = errno;
        ::close(fd_);
        fd_ = -1;
        throw EHostIoError(Format("Cannot lock %s: %s", {file.string(), std::strerror(e)}));
    }
}

ReplaceLock::~ReplaceLock() {
    // Closing the folder's only descriptor releases the lock.
    if (fd_ >= 0) ::close(fd_);
}

void RemoveKilledSaves(const std::filesystem::path& file) {
    std::filesystem::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    const std::string prefix = "." + file.filename().string() + ".";
    auto isLeftover = [&](std::string_view name) {
        // For "a.ini" the prefix is ".a.ini.", so ".a.ini.X1b2c3" matches, while ".a.ini.part" (11
        // characters, not 13) does not.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
        return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                           [](unsigned char c) { return std::isalnum(c) != 0; });
    };
    // Read with readdir: every open of an INI file lists its folder, and
    // the folder rarely holds a leftover.
    std::vector<std::filesystem::path> left;
    if (DIR* listing = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(listing))
            if (isLeftover(entry->d_name)) left.push_back(folder / entry->d_name);
        ::closedir(listing);
    }
    if (left.empty()) return;
    std::error_code error;
    // Not blocking: the caller may hold this folder's lock itself.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // While another holder has the lock, nothing is removed; errors from remove are ignored.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        for (const auto& path : left) std::filesystem::remove(path, error);
    ::close(fd);
}

}  // namespace platform
