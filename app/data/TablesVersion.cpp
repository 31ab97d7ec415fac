#include "app/data/TablesVersion.h"

#include <exception>

#include "platform/core/hostio/HostIo.h"
#include "platform/core/runtime/LegacyText.h"
#include "platform/core/runtime/PathCase.h"
#include "platform/core/runtime/Text.h"

namespace vorel {

std::string ReadTablesVersion(const std::string& baseDirectory) {
    try {
        const auto path = platform::ResolveCase(baseDirectory, std::string("data/") + kTablesVersionFile);
        // Only the first line is read: whatever follows it may be as large as it likes.
        const std::optional<std::string> line = platform::ReadFirstLine(path, kMaxTablesVersionLine);
        if (!line) return "n/a";
        const std::string version = platform::TrimControls(platform::DecodeLegacyText(*line));
        return version.empty() ? "n/a" : version;
    } catch (const std::exception&) {
        return "n/a";  // an unreadable file tells no version, like a missing one
    }
}

}  // namespace vorel
