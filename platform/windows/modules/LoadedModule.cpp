/*
 * Loads shared libraries that stand for modules of the simulated Windows, and gives each one a
 * table of C callbacks so it can reach the system root. ModuleSearchDirs builds an ordered list of
 * directories, with duplicates removed ignoring case. Load tries the file name in each directory
 * in turn, maps the Windows path to a host path through the file layer, and opens it with dlopen.
 * It then calls the module's VorelAttachHost, when exported, before returning the LoadedModule,
 * which owns the handle and closes it on destruction. The table's functions turn every exception
 * into -1, so none reaches module code.
 */
#include "platform/windows/modules/LoadedModule.h"

#include <dlfcn.h>

#include <cstring>

#include "platform/core/runtime/PathCase.h"
#include "platform/windows/modules/ModuleHost.h"
#include "platform/windows/registry/RegistryStore.h"
#include "platform/windows/sysroot/SystemRoot.h"

namespace platform {
namespace {

// Copies only when the text and its terminating NUL both fit, and returns the length. For example,
// "abc" needs a size of 4; with a size of 3 the result is -1 and the buffer is left untouched.
int CopyOut(const std::string& text, char* buffer, std::size_t size) {
    if (!buffer || text.size() + 1 > size) return -1;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<int>(text.size());
}

int HostPathOf(const char* windowsPath, char* buffer, std::size_t size) {
    if (!windowsPath) return -1;
    try {
        // CopyOut returns the length, but the table promises 0 on success, so the result is folded
        // to 0 or -1.
        return CopyOut(Files().HostPath(windowsPath).string(), buffer, size) < 0 ? -1 : 0;
    } catch (const std::exception&) {
        return -1;  // refused by the file layer
    }
}

int ReadMachineString(const char* key, const char* name, char* buffer, std::size_t size) {
    if (!key || !name) return -1;
    try {
        const auto value = Registry().ReadString(RegRoot::LocalMachine, key, name);
        // A missing value, a value of a non-string type and a buffer that is too small all give
        // the same -1.
        return value ? CopyOut(*value, buffer, size) : -1;
    } catch (const std::exception&) {
        return -1;
    }
}

int WriteMachineString(const char* key, const char* name, const char* value) {
    if (!key || !name || !value) return -1;
    try {
        auto& registry = Registry();
        // The key must exist first, because SetValue refuses to write into a key that is not
        // there.
        if (!registry.CreateKey(RegRoot::LocalMachine, key)) return -1;
        return registry.WriteString(RegRoot::LocalMachine, key, name, value) ? 0 : -1;
    } catch (const std::exception&) {
        return -1;
    }
}

int DeleteMachineValue(const char* key, const char* name) {
    if (!key || !name) return -1;
    try {
        auto& registry = Registry();
        // A value that is already absent counts as success, so deleting twice returns 0 both
        // times.
        if (!registry.GetValue(RegRoot::LocalMachine, key, name)) return 0;
        // The value and the key it empties go in one save.
        RegistryStore::Batch batch(registry, RegRoot::LocalMachine);
        // Inside the batch, DeleteValue and DeleteKey only change the tree; the file is written
        // once, at Commit. An early -1 leaves the batch uncommitted, and its destructor then makes
        // the hive reread the file.
        if (!registry.DeleteValue(RegRoot::LocalMachine, key, name)) return -1;
        const bool empty = registry.ValueNames(RegRoot::LocalMachine, key).empty() &&
                           registry.SubKeyNames(RegRoot::LocalMachine, key).empty();
        if (empty && !registry.DeleteKey(RegRoot::LocalMachine, key)) return -1;
        return batch.Commit() ? 0 : -1;
    } catch (const std::exception&) {
        return -1;
    }
}

int MayWrite(const char* windowsPath) {
    if (!windowsPath) return -1;
    try {
        auto& files = Files();
        // The result is discarded: the call is made only so that a path outside the root throws
        // and gives -1.
        files.HostPath(windowsPath);
        return files.IsInUse(windowsPath) ? -1 : 0;
    } catch (const std::exception&) {
        return -1;
    }
}

// The initialiser order must match the field order of VorelModuleHost.
const VorelModuleHost kHost = {2, &HostPathOf, &ReadMachineString, &WriteMachineString, &MayWrite, &DeleteMachineValue};

}  // namespace

std::vector<std::string> ModuleSearchDirs(const std::string& programDir) {
    auto& files = Files();
    std::vector<std::string> dirs;
    // Empty directories and names the file layer cannot expand are skipped, and a repeat keeps its
    // first position.
    auto add = [&](const std::string& dir) {
        if (dir.empty()) return;
        std::string full;
        try {
            full = files.ExpandFileName(dir);
        } catch (const std::exception&) {
            return;
        }
        for (const std::string& known : dirs)
            if (SameNameIgnoringCase(known, full)) return;
        dirs.push_back(full);
    };
    // The search order is the program directory, the current directory, the system directory, then
    // the Windows directory.
    add(programDir);
    add(files.CurrentDir());
    add(files.Facts().SystemDir());
    add(files.Facts().WindowsDir());
    return dirs;
}

std::unique_ptr<LoadedModule> LoadedModule::Load(const std::string& fileName, const std::vector<std::string>& dirs,
                                                 std::string* lastError) {
    auto& files = Files();
    for (const std::string& dir : dirs) {
        std::string path = dir;
        // A separator is added unless one is already there; an empty dir leaves the bare file
        // name.
        if (!path.empty() && path.back() != '\\') path += '\\';
        path += fileName;
        std::filesystem::path host;
        try {
            if (!files.FileExists(path)) continue;
            host = files.HostPath(path);
        } catch (const std::exception&) {
            continue;  // a directory the file layer refuses holds nothing
        }
        // RTLD_NOW makes unresolved symbols fail here rather than at a later call; RTLD_LOCAL
        // keeps the module's symbols out of the global lookup.
        void* handle = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            if (lastError) {
                // lastError keeps only the latest failure, and it stays set even when a later
                // directory succeeds.
                const char* why = dlerror();
                *lastError = why ? why : "cannot load " + path;
            }
            continue;
        }
        if (auto attach = reinterpret_cast<VorelAttachHostProc>(dlsym(handle, "VorelAttachHost"))) attach(&kHost);
        // The module keeps its expanded Windows path, not its host path.
        return std::unique_ptr<LoadedModule>(new LoadedModule(handle, files.ExpandFileName(path)));
    }
    return nullptr;
}

LoadedModule::~LoadedModule() { dlclose(handle_); }

void* LoadedModule::Proc(const char* name) const { return dlsym(handle_, name); }

}  // namespace platform
