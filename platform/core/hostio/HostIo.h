#pragma once
// Whole-file access on host paths for the stand-ins that keep small text
// files (registry hives, INI files, the logs tests read): a write goes to a fresh temporary file in
// the same folder and is renamed over the old one, so a crash or a full disk
// never leaves half a file behind.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/core/runtime/Exception.h"

namespace platform {

class EHostIoError : public Exception {
public:
    using Exception::Exception;
};

// A file too large for what reads it: refused before a byte is read.
class EFileTooLarge : public EHostIoError {
public:
    using EHostIoError::EHostIoError;
};

// The files the programs read whole are small texts; what a caller gives no
// bound of its own is read up to this size.
constexpr std::int64_t kWholeFileBound = std::int64_t{64} << 20;

// The file's bytes, or nothing when it does not exist. Only a regular file
// is read (a pipe or a device is refused at once, never waited for), and
// only when it holds at most maxBytes as opened: a larger one raises
// EFileTooLarge, naming the file, with nothing read (a file growing while
// it is read is taken at its size as opened). Other read errors raise
// EHostIoError.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::int64_t maxBytes = kWholeFileBound);

// The first line of a file (up to its first CR or LF, without it), reading
// no more than maxBytes of it; nothing when the file does not exist. A first
// line longer than that raises EFileTooLarge; other failures as ReadWholeFile.
std::optional<std::string> ReadFirstLine(const std::filesystem::path& path, std::size_t maxBytes);

// What tells a small file's versions apart without reading it: an atomic
// replacement is a new inode, a write in place changes the size or the times.
struct FileStamp {
    bool exists = false;
    std::int64_t size = 0, mtimeNs = 0, ctimeNs = 0;
    std::uint64_t inode = 0, device = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const std::filesystem::path& path);  // exists false when stat fails

// Replaces the file's content atomically; raises EHostIoError on failure
// (the old file stays as it was).
void WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes);

// Appends bytes at the end of a file, creating it; false when they could
// not all be written. Each call is one write, so lines appended by several
// processes do not interleave.
bool AppendToFile(const std::filesystem::path& path, const std::string& bytes);

// Makes a new folder that only this user may enter, named prefix and six
// random characters, in parent; nothing (error set to errno) on failure.
std::optional<std::filesystem::path> MakePrivateFolder(const std::filesystem::path& parent, const std::string& prefix,
                                                       int& error);

}  // namespace platform
