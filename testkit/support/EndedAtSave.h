#pragma once
// Test helper: a step run in a forked child that ends itself at its n-th
// call of one kind (a registry save, a rename, a removal: HostFault.h),
// just before the call is made, as a kill there would; the parent goes on
// from what the child left in the system root.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/core/hostio/HostFault.h"

namespace platform::testing {

// How the child's step ended: it ran to its end, it was ended at the call,
// or it threw (or died otherwise).
enum class StepEnd { Finished, Ended, Failed };

// Only the calls whose subject counts (all when counts is empty) are counted.
inline StepEnd RunEndedAt(HostCall call, int n, const std::function<void()>& step,
                          const std::function<bool(const std::string&)>& counts = {}) {
    const pid_t child = ::fork();
    if (child < 0) return StepEnd::Failed;
    if (child == 0) {
        // The hook runs as a copy: the count lives beside it.
        auto calls = std::make_shared<int>(0);
        SetHostCallHook(call, [n, calls, counts](const std::string& subject) {
            if ((!counts || counts(subject)) && ++*calls == n) ::_exit(9);
        });
        try {
            step();
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return StepEnd::Failed;
    if (WEXITSTATUS(status) == 0) return StepEnd::Finished;
    return WEXITSTATUS(status) == 9 ? StepEnd::Ended : StepEnd::Failed;
}

// Ended at its n-th registry save.
inline StepEnd RunEndedAtSave(int n, const std::function<void()>& step) {
    return RunEndedAt(HostCall::RegistrySave, n, step);
}

}  // namespace platform::testing
