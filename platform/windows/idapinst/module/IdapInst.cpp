// The database engine's install library, IDAPINST.DLL: merges a
// configuration template into the engine's configuration file, sets its
// language and 16-bit settings, and counts the programs that use the engine.
// It works on Windows paths and the registry of the system root, reached
// through the host table the loading program attaches (ModuleHost.h).
//
// Results of MergeCfg and FixMerge: 0 done, 1 the template cannot be read
// or is no configuration, 2 the existing file cannot be read or is no
// configuration, 3 the target cannot be written, 9 no host attached.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/core/hostio/HostIo.h"
#include "platform/core/runtime/Count.h"
#include "platform/windows/idapinst/EngineConfig.h"
#include "platform/windows/modules/ModuleHost.h"

#define IDAPINST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

const VorelModuleHost* host = nullptr;

constexpr const char* kEngineKey = "\\Software\\Borland\\Database Engine";
constexpr const char* kSystemInit = "System\\Init";
// The copies being written, noted by their Windows paths.
constexpr const char* kRewritingKey = "\\Software\\Borland\\Database Engine\\Rewriting";

std::optional<std::string> HostPath(const char* windowsPath) {
    if (!host || !windowsPath) return std::nullopt;
    char buffer[4096];
    if (host->HostPath(windowsPath, buffer, sizeof buffer) != 0) return std::nullopt;
    return std::string(buffer);
}

// A configuration file holds a few kilobytes; a larger one is not read.
constexpr std::int64_t kMaxConfigBytes = 1 << 20;

// Only a regular file of at most kMaxConfigBytes is read (a pipe is never
// waited on); nothing for any other, or when it cannot be read.
std::optional<std::string> ReadWhole(const char* windowsPath) {
    const auto path = HostPath(windowsPath);
    if (!path) return std::nullopt;
    try {
        return platform::ReadWholeFile(*path, kMaxConfigBytes);
    } catch (const platform::EHostIoError&) {
        return std::nullopt;
    }
}

std::optional<platform::EngineConfig> ReadConfig(const char* windowsPath) {
    const auto text = ReadWhole(windowsPath);
    return text ? platform::EngineConfig::Parse(*text) : std::nullopt;
}

// Six letters and digits for a copy's name, different for each copy this
// process makes.
std::string CopySuffix(unsigned attempt) {
    static unsigned made = 0;
    unsigned long value = static_cast<unsigned long>(::getpid()) * 7919ul + (made++) * 104729ul + attempt;
    std::string suffix;
    for (int i = 0; i < 6; ++i, value /= 36) suffix += "0123456789abcdefghijklmnopqrstuvwxyz"[value % 36];
    return suffix;
}

// A new file beside the target, then renamed over it: the old file stays
// whole until the new one is complete on disk. The copy is noted in the
// registry before it is made and the note dropped once it is gone, so that
// what a stopped run leaves is known by its note, never by its name; it is
// kept open until renamed, so a running setup's copy is always held.
bool WriteAtomically(const char* windowsPath, const std::string& text) {
    if (!host || host->MayWrite(windowsPath) != 0) return false;
    const auto path = HostPath(windowsPath);
    if (!path) return false;
    // An older host cannot drop a note: its copies are made unnoted, as before.
    const bool noted = host->version >= 2 && host->DeleteMachineValue;
    std::string copy, copyPath;
    int fd = -1;
    for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        copy = std::string(windowsPath) + "." + CopySuffix(attempt);
        const auto hostCopy = HostPath(copy.c_str());
        if (!hostCopy) return false;
        copyPath = *hostCopy;
        if (noted && host->WriteMachineString(kRewritingKey, copy.c_str(), windowsPath) != 0) return false;
        fd = ::open(copyPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && noted) host->DeleteMachineValue(kRewritingKey, copy.c_str());
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool ok = true;
    for (std::size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ok && ::rename(copyPath.c_str(), path->c_str()) == 0;
    if (!ok) ::unlink(copyPath.c_str());
    ok = (::close(fd) == 0) && ok;
    if (noted) host->DeleteMachineValue(kRewritingKey, copy.c_str());
    return ok;
}

}  // namespace

IDAPINST_EXPORT void VorelAttachHost(const VorelModuleHost* attached) { host = attached; }

// Writes targetConfigFile: the existing configuration with every section and
// setting of the template it lacks; the user's own settings and aliases stay.
// Without an existing file ("***" or missing) the target is the template.
IDAPINST_EXPORT int MergeCfg(const char* newConfigFile, const char* existingConfigFile, const char* targetConfigFile,
                             int /*overwriteMode*/, int /*saveFor16Bit*/, const char* /*languageDLL*/) {
    if (!host) return 9;
    auto merged = ReadConfig(newConfigFile);
    if (!merged) return 1;
    const std::string existing = existingConfigFile ? existingConfigFile : "***";
    if (existing != "***") {
        const auto existingPath = HostPath(existing.c_str());
        struct stat info{};
        if (existingPath && ::stat(existingPath->c_str(), &info) == 0) {
            auto config = ReadConfig(existing.c_str());
            if (!config) return 2;
            config->MergeFrom(*merged);
            merged = std::move(config);
        }
    }
    return WriteAtomically(targetConfigFile, merged->Text()) ? 0 : 3;
}

// Sets the language of a configuration file (the engine's resource code).
IDAPINST_EXPORT void IntlConfig(const char* configFile, bool /*saveFor16Bit*/, const char* languageDLL) {
    auto config = ReadConfig(configFile);
    if (!config || !languageDLL) return;
    config->Set(kSystemInit, "LANGUAGE", languageDLL);
    WriteAtomically(configFile, config->Text());
}

// Makes a merged configuration usable by 16-bit programs too.
IDAPINST_EXPORT int FixMerge(const char* targetConfigFile, int /*differs*/, bool saveFor16Bit, const char* languageDLL) {
    if (!host) return 9;
    auto config = ReadConfig(targetConfigFile);
    if (!config) return 2;
    config->Set(kSystemInit, "SAVE16", saveFor16Bit ? "TRUE" : "FALSE");
    if (languageDLL) config->Set(kSystemInit, "LANGUAGE", languageDLL);
    return WriteAtomically(targetConfigFile, config->Text()) ? 0 : 3;
}

// One more program uses the engine: "UseCount" of the engine's key.
IDAPINST_EXPORT void IncrementIDAPIUseCount() {
    if (!host) return;
    char buffer[64];
    std::int32_t count = 0;
    if (host->ReadMachineString(kEngineKey, "UseCount", buffer, sizeof buffer) >= 0) count = platform::ParseCount(buffer).value_or(0);
    host->WriteMachineString(kEngineKey, "UseCount", std::to_string(count + 1).c_str());
}
