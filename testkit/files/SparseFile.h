#pragma once
// Test helper: a file that claims a large size without taking the disk: its
// head as given, then a hole up to the size (read back as NUL bytes), for
// files larger than a reader may take.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace platform::testing {

inline std::filesystem::path WriteSparseFile(const std::filesystem::path& path, const std::string& head,
                                             std::uintmax_t size) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << head;
    std::filesystem::resize_file(path, size);
    return path;
}

}  // namespace platform::testing
