#pragma once
// BUILD.INF, the text file beside the setup program whose first line names
// the build directory.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace installer {

// BUILD.INF names one folder; a larger file is not read.
constexpr std::int64_t kMaxBuildInfBytes = 64 * 1024;

// The lines of BUILD.INF at path (a Windows path of the system root), CR LF,
// LF and CR all ending a line, a UTF-8 byte-order mark dropped; nothing when
// the file does not exist or cannot be read. A file larger than
// kMaxBuildInfBytes raises platform::EFileTooLarge, which names it.
std::optional<std::vector<std::string>> ReadBuildInf(const std::string& path);

}  // namespace installer
