/*
 * Reads BUILD.INF through the system root's file layer and returns it as decoded lines. A missing
 * or unreadable file gives no result, and a file past the size bound becomes an error that names
 * the Windows path.
 */
#include "installer/distribution/BuildInf.h"

#include "platform/core/hostio/HostIo.h"
#include "platform/core/runtime/Format.h"
#include "platform/core/runtime/LegacyText.h"
#include "platform/windows/sysroot/SystemRoot.h"

namespace installer {

std::optional<std::vector<std::string>> ReadBuildInf(const std::string& path) {
    std::optional<std::string> bytes;
    try {
        if (!platform::Files().FileExists(path)) return std::nullopt;
        // The file is read by its host path, so EFileTooLarge is caught below and raised again
        // naming path as the setup gave it.
        bytes = platform::ReadWholeFile(platform::Files().HostPath(path), kMaxBuildInfBytes);
    } catch (const platform::EFileTooLarge&) {
        // Named as the setup knows it, not by its host path.
        throw platform::EFileTooLarge(platform::Format("The file %s was not read: it is larger than %s bytes",
                                                       {path, std::to_string(kMaxBuildInfBytes)}));
    } catch (const platform::Exception&) {
        return std::nullopt;
    }
    if (!bytes) return std::nullopt;
    return platform::SplitTextLines(platform::DecodeLegacyText(*bytes));
}

}  // namespace installer
