/*
 * Answers a lookup below a base folder with at most three host calls: base is opened as a path
 * handle, the folder part of relative is resolved in one openat2 call that refuses links and any
 * escape from base, and the last name is examined with fstatat without following it. A
 * process-wide flag, set once openat2 is refused, makes every later lookup return nothing at once
 * so the caller takes its slower route.
 */
#include "platform/windows/sysroot/PlainPath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace platform {

namespace {

// Kernels before 5.6, or a sandbox that forbids the call, answer ENOSYS or
// EPERM: from then on every lookup takes the long way.
std::atomic<bool> openat2Missing{false};

// Closes its descriptor when it leaves scope, so each early return below releases the handles
// opened so far; a negative value is held but never closed.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::optional<struct stat> LookUpPlainPath(const std::filesystem::path& base, const std::filesystem::path& relative) {
    // Empty or absolute relative paths are not answered here.
    if (openat2Missing.load(std::memory_order_relaxed) || relative.empty() || relative.is_absolute()) return std::nullopt;
    const Descriptor top(::open(base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (top.get() < 0) return std::nullopt;
    // For "a/b/c" the folders are "a/b" and the last name is "c"; for a bare "c" the folder part
    // is empty and the name is looked up straight in base.
    const std::filesystem::path folders = relative.parent_path();
    int at = top.get();
    std::optional<Descriptor> folder;
    if (!folders.empty()) {
        open_how how{};
        how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
        how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        // Any link on the way, magic or not, or a ".." climbing above top makes this call fail
        // rather than resolve outside base.
        const long fd = ::syscall(SYS_openat2, top.get(), folders.c_str(), &how, sizeof how);
        if (fd < 0) {
            // Other errors, such as a missing step, fail only this lookup.
            if (errno == ENOSYS || errno == EPERM) openat2Missing = true;
            return std::nullopt;
        }
        folder.emplace(static_cast<int>(fd));
        at = folder->get();
    }
    struct stat st {};
    // With AT_SYMLINK_NOFOLLOW a last name that is a link gives the link's own status.
    if (::fstatat(at, relative.filename().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return st;
}

}  // namespace platform
