#pragma once
// Test helper: a step run in a forked child that ends itself at its n-th
// registry save, as a kill there would; the parent goes on from what the
// child left in the system root.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/core/hostio/HostFault.h"

namespace platform::testing {

// How the child's step ended: it ran to its end, it was ended at the save,
// or it threw (or died otherwise).
enum class StepEnd { Finished, EndedAtSave, Failed };

inline StepEnd RunEndedAtSave(int n, const std::function<void()>& step) {
    const pid_t child = ::fork();
    if (child < 0) return StepEnd::Failed;
    if (child == 0) {
        // The hook runs as a copy: the count lives beside it.
        auto saves = std::make_shared<int>(0);
        SetHostCallHook(HostCall::RegistrySave, [n, saves](const std::string&) {
            if (++*saves == n) ::_exit(9);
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
    return WEXITSTATUS(status) == 9 ? StepEnd::EndedAtSave : StepEnd::Failed;
}

}  // namespace platform::testing
