#pragma once
// One host call for the common case of a path lookup in the root: every
// step of the path is a real folder, named exactly as written. The file
// system of the root takes the long way (a step at a time, names ignoring
// case, links checked) only when this cannot answer.
#include <sys/stat.h>

#include <filesystem>
#include <optional>

namespace platform {

// The status of the entry relative names below base (not followed when it
// is a link), found with no link on the way and without leaving base;
// nothing when a step is missing, is a link or is no folder, or when the
// host cannot look a path up that way.
std::optional<struct stat> LookUpPlainPath(const std::filesystem::path& base, const std::filesystem::path& relative);

}  // namespace platform
