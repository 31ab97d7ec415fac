/*
 * Whole-file helpers built on HostFile: stamps from stat, reads bounded before any byte is read, a
 * write that replaces a file in one rename, appends and private folders. A missing file gives
 * nothing; other refusals raise EHostIoError, and a file over its bound raises EFileTooLarge.
 * Writes, syncs, closes and the rename go through HostFile and RenameHostFile, so test faults
 * armed in HostFault reach them.
 */
#include "platform/core/hostio/HostIo.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>

#include "platform/core/hostio/HostFile.h"
#include "platform/core/runtime/Format.h"

namespace platform {

FileStamp StampOf(const std::filesystem::path& path) {
    struct stat st {};
    FileStamp s;
    // A path stat cannot reach gives the default stamp, with exists false.
    if (::stat(path.c_str(), &st) != 0) return s;
    s.exists = true;
    s.size = st.st_size;
    // Times are whole nanoseconds: tv_sec times 10^9 plus tv_nsec.
    s.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.ctimeNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    s.inode = st.st_ino;
    s.device = st.st_dev;
    return s;
}

namespace {
std::string errnoText(int e) { return std::strerror(e); }
}  // namespace

namespace {

// Opens a file to read it; false when there is none. Refusals raise.
bool openForReading(HostFile& file, const std::filesystem::path& path) {
    if (file.Open(path, HostFile::Mode::Read)) return true;
    // ENOTDIR, where a part of the path is a file, counts as missing too.
    if (file.LastError() == ENOENT || file.LastError() == ENOTDIR) return false;
    if (file.LastError() == EINVAL)
        throw EHostIoError(Format("Cannot read %s: it is not a regular file", {path.string()}));
    throw EHostIoError(Format("Cannot read %s: %s", {path.string(), errnoText(file.LastError())}));
}

[[noreturn]] void tooLarge(const std::filesystem::path& path, const std::string& what, std::int64_t bound) {
    throw EFileTooLarge(Format("The file %s was not read: %s is larger than %s bytes",
                               {path.string(), what, std::to_string(bound)}));
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::int64_t maxBytes) {
    assert(maxBytes >= 0);
    HostFile file;
    if (!openForReading(file, path)) return std::nullopt;
    // The size as opened is checked, and only that much is read: a file
    // that grows meanwhile is taken as it was.
    const std::int64_t size = file.Opened().size;
    // A size equal to the bound passes; one byte more raises before the buffer is made.
    if (size > maxBytes) tooLarge(path, "it", maxBytes);
    std::string out(static_cast<std::size_t>(size), '\0');
    // The string shrinks when the file got shorter after opening.
    out.resize(file.Read(out.data(), out.size()));
    if (file.LastError() != 0)
        throw EHostIoError(Format("Cannot read %s: %s", {path.string(), errnoText(file.LastError())}));
    return out;
}

std::optional<std::string> ReadFirstLine(const std::filesystem::path& path, std::size_t maxBytes) {
    HostFile file;
    if (!openForReading(file, path)) return std::nullopt;
    // Pieces up to the first line end, and never more than one byte past the bound.
    std::string head;
    std::size_t end = std::string::npos;
    // The head grows by pieces of up to 4096 bytes and never holds more than maxBytes + 1; that
    // one extra byte shows a line that is too long.
    while (end == std::string::npos && head.size() <= maxBytes) {
        const std::size_t at = head.size();
        head.resize(std::min(at + 4096, maxBytes + 1));
        head.resize(at + file.Read(head.data() + at, head.size() - at));
        if (file.LastError() != 0)
            throw EHostIoError(Format("Cannot read %s: %s", {path.string(), errnoText(file.LastError())}));
        // Only the new piece is searched, since earlier pieces held no line end.
        end = head.find_first_of("\r\n", at);
        // A read that adds nothing is the end of the file, and the last line needs no line end.
        if (head.size() == at) break;  // the end of the file
    }
    // A line of exactly maxBytes with no line end still fits.
    if ((end == std::string::npos ? head.size() : end) > maxBytes)
        tooLarge(path, "its first line", static_cast<std::int64_t>(maxBytes));
    head.resize(std::min(end, head.size()));
    return head;
}

void WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes) {
    // The temporary file sits in the target's folder, so the rename stays on one filesystem;
    // mkstemp replaces the X's with a unique name.
    std::string tmpl = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) throw EHostIoError(Format("Cannot write %s: %s", {path.string(), errnoText(errno)}));
    HostFile file(fd);
    // Every failure closes and removes the temporary file, so the target is left as it was.
    auto fail = [&](int e) {
        file.Close();
        ::unlink(tmpl.c_str());
        throw EHostIoError(Format("Cannot write %s: %s", {path.string(), errnoText(e)}));
    };
    // Keep the permissions an existing file had; a new one gets the usual 0644.
    struct stat st {};
    // mkstemp creates the file as 0600, so the wanted mode is set explicitly.
    const mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    if (::fchmod(fd, mode) != 0) fail(errno);
    if (file.Write(bytes.data(), bytes.size()) != bytes.size()) fail(file.LastError());
    // The bytes reach the disk before the rename points the name at them.
    if (!file.Sync()) fail(file.LastError());
    if (!file.Close()) fail(file.LastError());
    // rename replaces the target in one step; errno holds the rename's error or the one a test
    // fault set.
    if (!RenameHostFile(tmpl, path)) fail(errno);
}

bool AppendToFile(const std::filesystem::path& path, const std::string& bytes) {
    HostFile file;
    if (!file.Open(path, HostFile::Mode::Append)) return false;
    const bool written = file.Write(bytes.data(), bytes.size()) == bytes.size();
    // Close runs even after a short write, and a failed Close fails the append too.
    return file.Close() && written;
}

std::optional<std::filesystem::path> MakePrivateFolder(const std::filesystem::path& parent, const std::string& prefix,
                                                       int& error) {
    std::string pattern = (parent / (prefix + "XXXXXX")).string();
    error = 0;
    // mkdtemp replaces the X's in place and returns null on failure.
    if (::mkdtemp(pattern.data())) return std::filesystem::path(pattern);
    error = errno;
    return std::nullopt;
}

}  // namespace platform
