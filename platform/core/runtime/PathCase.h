#pragma once
// Windows file names ignore case. ResolveCase turns a relative path written
// with '\' or '/' into a host path below base, matching each component that
// already exists case-insensitively (ASCII) and keeping the rest as given.
// It does not check confinement: callers that write use the file-system layer.
#include <filesystem>
#include <string>

namespace platform {

std::filesystem::path ResolveCase(const std::filesystem::path& base, const std::string& relative);

// ASCII case-insensitive equality, as Windows compares file names.
bool SameNameIgnoringCase(const std::string& a, const std::string& b);

// The name of dir's first entry (in the order the folder lists them) equal
// to name ignoring case; empty when none is, or dir cannot be read.
std::string FindNameIgnoringCase(const std::filesystem::path& dir, const std::string& name);

}  // namespace platform
