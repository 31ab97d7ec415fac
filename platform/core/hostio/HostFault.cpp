/*
 * Keeps each kind's test fault in one map under one mutex, so a test arms a kind here and
 * production code asks HostCallFails where that call is made. Each setter locks, finds or creates
 * the kind's entry and changes one field of it. HostCallFails runs the hook first and outside the
 * lock, then counts the armed call down and reports a failure once.
 */
#include "platform/core/hostio/HostFault.h"

#include <cerrno>
#include <map>
#include <mutex>

namespace platform {

namespace {

// One kind's armed state; a default Fault arms nothing and has no hook.
struct Fault {
    int countdown = 0;  // 0: none armed
    int error = 0;
    std::vector<std::string> paths;
    std::optional<std::int64_t> readLimit;
    std::function<void(const std::string&)> hook;
};

std::mutex g_mutex;
std::map<HostCall, Fault> g_faults;

// operator[] creates a default entry for a kind never armed, so asking an unarmed kind just finds
// nothing armed; callers must hold g_mutex.
Fault& FaultOf(HostCall call) { return g_faults[call]; }

}  // namespace

void FailHostCall(HostCall call, int nth, int error) {
    std::lock_guard lock(g_mutex);
    Fault& f = FaultOf(call);
    // An nth of zero or less disarms the count.
    f.countdown = nth > 0 ? nth : 0;
    f.error = error;
}

void FailHostCallsBelow(HostCall call, const std::string& path) {
    std::lock_guard lock(g_mutex);
    FaultOf(call).paths.push_back(path);
}

void FailHostReadAfter(HostCall call, std::int64_t bytes) {
    std::lock_guard lock(g_mutex);
    FaultOf(call).readLimit = bytes;
}

void SetHostCallHook(HostCall call, std::function<void(const std::string&)> hook) {
    std::lock_guard lock(g_mutex);
    FaultOf(call).hook = std::move(hook);
}

void ClearHostFault(HostCall call) {
    std::lock_guard lock(g_mutex);
    Fault& f = FaultOf(call);
    // A fresh Fault with the old hook moved into it, so only the hook survives the clear.
    Fault cleared;
    cleared.hook = std::move(f.hook);
    f = std::move(cleared);
}

void ClearHostFaults() {
    std::lock_guard lock(g_mutex);
    g_faults.clear();
}

bool HostCallFails(HostCall call, const std::string& subject) {
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard lock(g_mutex);
        // The hook is copied out so it runs unlocked; a hook replaced meanwhile still runs once as
        // copied.
        hook = FaultOf(call).hook;
    }
    // Outside the lock: a hook may write files itself, or end the process.
    if (hook) hook(subject);
    std::lock_guard lock(g_mutex);
    Fault& f = FaultOf(call);
    // With nth 2: the first call counts down to 1 and passes; the second reaches 0, sets errno and
    // fails; later calls see 0 and pass.
    if (f.countdown == 0 || --f.countdown > 0) return false;
    errno = f.error;
    return true;
}

std::vector<std::string> HostFaultPaths(HostCall call) {
    std::lock_guard lock(g_mutex);
    return FaultOf(call).paths;
}

std::optional<std::int64_t> HostReadLimit(HostCall call) {
    std::lock_guard lock(g_mutex);
    return FaultOf(call).readLimit;
}

}  // namespace platform
