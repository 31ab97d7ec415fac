#pragma once
// Faults and hooks for tests, armed in one place: a test arms a kind here,
// and the production code asks at the point where that kind of call is made,
// so a full disk, a dying drive, a kill in mid-save, a registry key that
// refuses writes or a broken download can be staged without a test method
// on any production class. Nothing is armed unless a test arms it.
//
// Kinds and when each fires:
//   Write, Rename, Sync, Close, Date  the host file layer's calls (every byte
//       the programs write goes through it); Close counts only files opened
//       for writing, since closing a file that was only read cannot lose data.
//       A rename is asked with the name the file is getting. The armed call
//       fails with errno set to the chosen error.
//   RegistrySave  a registry hive's save (file written and renamed), asked
//       with the hive file before the save starts. The armed save fails as if
//       the disk were full; the hive file keeps its old text. A hook may end
//       a forked child there, as a kill would.
//   RegistryWrite  a registry change (creating or deleting a key, setting or
//       deleting a value, deleting a tree that holds the key) at or below a
//       key armed with FailHostCallsBelow, e.g.
//       "HKEY_LOCAL_MACHINE\SOFTWARE\Locked" ("HKEY_LOCAL_MACHINE": the whole
//       hive). Key names ignore case. The change fails; nothing is saved.
//   NetRead  a read from a file of a folder-served net location: once the
//       number of bytes armed with FailHostReadAfter were delivered from one
//       file, its next read fails as a dropped connection would.
//   BitmapAlloc  a bitmap the GIF decoder makes (a frame's, the composition
//       surface): the armed one comes back empty, as when memory runs out;
//       a hook may throw std::bad_alloc there instead.
//   Remove  a removal of the host file layer (unlink or rmdir), asked with
//       the Windows path removed: the armed one fails with errno set, as a
//       file the system will not let go.
// Further kinds go at the end of the enum.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class HostCall { Write, Rename, Sync, Close, Date, RegistrySave, RegistryWrite, NetRead, BitmapAlloc, Remove };

// Counting faults: the nth call of that kind from now (1: the next one) fails
// with error. One per kind is armed at a time; arming again replaces it.
void FailHostCall(HostCall call, int nth, int error);
// Path faults (RegistryWrite): every call on that path or below it fails
// until cleared. Several paths may be armed at once.
void FailHostCallsBelow(HostCall call, const std::string& path);
// Byte faults (NetRead): a read once that many bytes of a file were delivered fails.
void FailHostReadAfter(HostCall call, std::int64_t bytes);
// Hooks: called with the call's subject (RegistrySave: the hive file) each
// time such a call is about to be made, before any armed fault is counted
// (a hook that throws makes the call throw);
// in every process forked meanwhile too. Each call runs a copy of the hook,
// so a count it keeps must live outside it (a shared or captured variable).
// Arming again replaces it; an empty function removes it.
void SetHostCallHook(HostCall call, std::function<void(const std::string& subject)> hook);
// Disarms the faults of one kind (its hook stays).
void ClearHostFault(HostCall call);
// Disarms every fault and removes every hook.
void ClearHostFaults();

// Arms a fault for its lifetime, then disarms the faults of its kind.
class ScopedHostFault {
public:
    ScopedHostFault(HostCall call, int nth, int error) : call_(call) { FailHostCall(call, nth, error); }
    ScopedHostFault(HostCall call, const std::string& path) : call_(call) { FailHostCallsBelow(call, path); }
    ScopedHostFault(HostCall call, std::int64_t bytes) : call_(call) { FailHostReadAfter(call, bytes); }
    ~ScopedHostFault() { ClearHostFault(call_); }
    ScopedHostFault(const ScopedHostFault&) = delete;
    ScopedHostFault& operator=(const ScopedHostFault&) = delete;

private:
    HostCall call_;
};

// Sets a hook for its lifetime, then removes it.
class ScopedHostCallHook {
public:
    ScopedHostCallHook(HostCall call, std::function<void(const std::string& subject)> hook) : call_(call) {
        SetHostCallHook(call, std::move(hook));
    }
    ~ScopedHostCallHook() { SetHostCallHook(call_, nullptr); }
    ScopedHostCallHook(const ScopedHostCallHook&) = delete;
    ScopedHostCallHook& operator=(const ScopedHostCallHook&) = delete;

private:
    HostCall call_;
};

// For the production code at the point of the call.
// Runs the kind's hook with the subject, then tells whether this call is the
// one to fail; if so, errno is set to the chosen error.
bool HostCallFails(HostCall call, const std::string& subject = {});
// The paths armed for a path fault, as given.
std::vector<std::string> HostFaultPaths(HostCall call);
// The byte count armed for a byte fault, if any.
std::optional<std::int64_t> HostReadLimit(HostCall call);

}  // namespace platform
