#include "platform/core/hostio/HeldFiles.h"

#include <cctype>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

bool AllDigits(const std::string& name) {
    if (name.empty()) return false;
    for (unsigned char c : name)
        if (!std::isdigit(c)) return false;
    return true;
}

}  // namespace

HeldFiles HeldFiles::OfOtherProcesses() {
    HeldFiles snapshot;
    const std::string self = std::to_string(::getpid());
    std::error_code error;
    auto add = [&](const std::filesystem::path& link) {
        struct stat st {};
        // stat follows the link to the file the process holds.
        if (::stat(link.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            snapshot.held_.emplace(static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino));
    };
    for (std::filesystem::directory_iterator process("/proc", error), end; !error && process != end;
         process.increment(error)) {
        const std::string pid = process->path().filename().string();
        if (!AllDigits(pid) || pid == self) continue;
        add(process->path() / "exe");
        // A process that ends meanwhile or belongs to another user is skipped.
        std::error_code listing;
        for (std::filesystem::directory_iterator fd(process->path() / "fd", listing), none; !listing && fd != none;
             fd.increment(listing))
            add(fd->path());
    }
    return snapshot;
}

bool HeldFiles::Holds(const std::filesystem::path& path) const {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    if (held_.count({static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)})) return true;
    return HasAdvisoryLock(path);
}

bool HasAdvisoryLock(const std::filesystem::path& path) { return HasAdvisoryLockAt(AT_FDCWD, path.c_str()); }

bool HasAdvisoryLockAt(int folderFd, const char* name) {
    // Only a regular file is asked, and it is opened without waiting: a pipe
    // would hold the open until a writer came.
    struct stat st {};
    if (::fstatat(folderFd, name, &st, 0) != 0 || !S_ISREG(st.st_mode)) return false;
    const int fd = ::openat(folderFd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // Asked through a description of our own, so a lock of any holder answers,
    // this process's too; a write lock conflicts with every other lock.
    struct flock query {};
    query.l_type = F_WRLCK;
    query.l_whence = SEEK_SET;
    const bool locked = ::fcntl(fd, F_OFD_GETLK, &query) == 0 && query.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

}  // namespace platform
