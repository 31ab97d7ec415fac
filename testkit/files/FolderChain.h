#pragma once
// Test helper: a chain of folders, one in the other, made a folder at a time
// by handle, so that depths whose paths the standard library will not walk
// are no trouble; files may be written into the last one.
#include <fcntl.h>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace platform::testing {

inline void MakeFolderChain(const std::filesystem::path& top, int depth, const std::string& name,
                            const std::vector<std::pair<std::string, std::string>>& files = {}) {
    std::filesystem::create_directories(top);
    int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; fd >= 0 && i < depth; ++i) {
        const int child = (::mkdirat(fd, name.c_str(), 0755) == 0 || errno == EEXIST)
                              ? ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                              : -1;
        ::close(fd);
        fd = child;
    }
    for (const auto& [file, bytes] : files) {
        const int out = fd < 0 ? -1 : ::openat(fd, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const bool written = out >= 0 && ::write(out, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        if (out >= 0) ::close(out);
        if (!written) fd = (fd >= 0 ? ::close(fd) : 0, -1);
    }
    if (fd < 0) throw std::runtime_error("Cannot make the folder chain below " + top.string());
    ::close(fd);
}

}  // namespace platform::testing
