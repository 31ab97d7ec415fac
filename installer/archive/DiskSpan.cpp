// Spreading a finished archive over numbered disk files ("files.1",
// "files.2", ...). The headers must all lie on disk 1, and the data
// positions in them are known only once the data is placed, so DiskSpan
// runs in three stages:
//   1. the headers (WriteHeaders): written first on disk 1 as they stand,
//      which reserves their room; a disk without room for them is full and
//      keeps no disk file;
//   2. the members (CopyMember): each member's stored data copied in chunks
//      after them, its first and last disk and positions noted in its
//      header; a chunk that does not fit the current disk goes on with the
//      disk change (NextDisk), which asks for a fresh disk and creates the
//      next file there;
//   3. the headers again (RewriteHeaders): disk 1 asked for once more and
//      the headers written over the first copy, now with the positions.
#include <algorithm>
#include <cassert>
#include <filesystem>
#include <system_error>

#include "installer/archive/ArchiveCodec.h"
#include "installer/archive/ArchiveErrors.h"
#include "installer/archive/ArchivePath.h"
#include "platform/windows/sysroot/WinPath.h"

namespace installer {

namespace {
constexpr std::size_t kSpanChunk = 8192;
}  // namespace

class ArchiveCodec::DiskSpan {
public:
    DiskSpan(ArchiveCodec& codec, const std::string& diskDirectory, const std::string& diskFileName);
    void Run();

private:
    void OpenSource();
    // Makes the disk file at path the current one, with the room the drive
    // (or SpanDiskCapacity) gives it.
    void CreateDisk(const std::string& path);
    // Writes what fits on the current disk; a full disk or a failed write
    // moves less.
    std::size_t Put(const std::uint8_t* data, std::size_t count);
    void WriteHeaders();
    void CopyMember(int index);
    void NextDisk();
    void RewriteHeaders();

    ArchiveCodec& codec_;
    const std::string diskDirectory_;
    const std::string name_;       // the disk files' name, its extension the disk's number
    const std::string firstDisk_;  // disk 1's path
    HostFile source_;
    platform::HostFileFacts sourceId_;
    HostFile disk_;
    std::int64_t diskRoom_ = -1;  // bytes the current disk file may hold; -1: no limit known
    std::vector<std::uint8_t> chunk_;
};

void ArchiveCodec::SpanToDisks(const std::string& diskDirectory, const std::string& diskFileName) {
    RunOperation([&] { DiskSpan(*this, diskDirectory, diskFileName).Run(); });
}

ArchiveCodec::DiskSpan::DiskSpan(ArchiveCodec& codec, const std::string& diskDirectory,
                                 const std::string& diskFileName)
    : codec_(codec),
      diskDirectory_(diskDirectory),
      name_(platform::ExtractFileName(diskFileName)),
      firstDisk_(ArchiveJoin(diskDirectory, name_)),
      chunk_(kSpanChunk) {}

void ArchiveCodec::DiskSpan::Run() {
    codec_.Abort = false;
    codec_.LoadHeadersWhenNeeded();
    // Data positions of a spanned source point into other disk files.
    if (codec_.headers_.Spanned) RaiseArchive(ArchiveErrorKind::CannotOpenArchive, codec_.compressedFile_);
    // From here the list describes the disks, not CompressedFile.
    codec_.loaded_ = false;
    codec_.currentDisk_ = 1;
    codec_.headers_.Spanned = true;
    codec_.ResetTotals();
    OpenSource();
    CreateDisk(firstDisk_);

    WriteHeaders();
    for (int i = 0; i < codec_.headers_.Count(); ++i) CopyMember(i);
    disk_.Close();
    source_.Close();
    RewriteHeaders();
}

void ArchiveCodec::DiskSpan::OpenSource() {
    const bool opened = codec_.host_->OpenFile(source_, codec_.compressedFile_, HostFile::Mode::Read);
    if (!opened) RaiseArchive(ArchiveErrorKind::CannotOpenArchive, codec_.compressedFile_);
    sourceId_ = source_.Opened();
}

void ArchiveCodec::DiskSpan::CreateDisk(const std::string& path) {
    assert(!disk_.IsOpen());
    bool ok = false;
    try {
        std::filesystem::path hostPath = codec_.host_->ToHost(path);
        // A disk file must never be the archive it is copied from.
        const std::optional<platform::HostFileFacts> there = platform::HostFileFactsOf(hostPath);
        if (there && there->SameFile(sourceId_)) RaiseArchive(ArchiveErrorKind::CannotCreate, path);
        ok = disk_.Open(hostPath, HostFile::Mode::CreateNew);
        std::optional<std::int64_t> left = codec_.host_->SpaceLeft(path);
        diskRoom_ = left ? *left : -1;
        const std::int64_t capacity = codec_.SpanDiskCapacity;
        if (capacity > 0 && (diskRoom_ < 0 || capacity < diskRoom_)) diskRoom_ = capacity;
    } catch (const platform::Exception&) {
        // Not created: the error below names the disk.
    }
    if (!ok) RaiseArchive(ArchiveErrorKind::CannotCreate, path);
}

std::size_t ArchiveCodec::DiskSpan::Put(const std::uint8_t* data, std::size_t count) {
    std::size_t allowed = count;
    if (diskRoom_ >= 0) {
        std::int64_t room = diskRoom_ - disk_.Position();
        allowed = room <= 0 ? 0 : static_cast<std::size_t>(std::min<std::int64_t>(room, count));
    }
    const std::size_t done = allowed == 0 ? 0 : disk_.Write(data, allowed);
    assert(done <= count && (diskRoom_ < 0 || disk_.Position() <= diskRoom_));
    return done;
}

// Stage 1. A header that cannot be written (a full disk, a failing drive)
// makes the disk full like a disk known to be too small: the disk file goes,
// as no disk file may be left that would pass for the archive.
void ArchiveCodec::DiskSpan::WriteHeaders() {
    assert(codec_.currentDisk_ == 1 && disk_.Position() == 0);
    const std::int64_t headersSize =
        kArchiveHeadSize + static_cast<std::int64_t>(codec_.headers_.Count()) * kFileHeaderSize;
    bool fits = diskRoom_ < 0 || headersSize <= diskRoom_;
    if (fits) {
        try {
            codec_.headers_.WriteToStream(disk_);
        } catch (const ArchiveError& e) {
            if (e.Kind() != ArchiveErrorKind::CannotWriteHeaders) throw;
            fits = false;
        }
    }
    if (!fits) {
        disk_.Close();
        std::error_code ignored;
        std::filesystem::remove(codec_.host_->ToHost(firstDisk_), ignored);
        RaiseArchive(ArchiveErrorKind::DiskFull);
    }
    assert(disk_.Position() == headersSize);
}

// Stage 2, one member: its data read from the source at Offset and written
// on, its header's positions now those on the disks.
void ArchiveCodec::DiskSpan::CopyMember(int index) {
    codec_.currentMember_ = index;
    TFileHeader& h = codec_.headers_.FileHeaders(index);
    codec_.FillStats(h);
    std::int64_t pos = static_cast<std::int64_t>(codec_.Offset) + h.DataStart;
    const std::int64_t last = static_cast<std::int64_t>(codec_.Offset) + h.LastDataPos;
    h.DataStart = static_cast<std::int32_t>(disk_.Position());
    h.FirstDisk = static_cast<std::uint8_t>(codec_.currentDisk_);
    for (;;) {
        codec_.CheckAbort();
        if (pos > last) break;
        const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(kSpanChunk, last + 1 - pos));
        source_.Seek(pos);
        const std::size_t n = source_.Read(chunk_.data(), want);
        if (n != want) RaiseArchive(ArchiveErrorKind::Corrupt);
        pos += static_cast<std::int64_t>(n);
        codec_.ProcessPendingMessages();
        const std::size_t done = Put(chunk_.data(), n);
        if (done < n) {
            NextDisk();
            // A fresh disk takes the rest of the chunk whole, or the disks are too small.
            const std::size_t rest = n - done;
            if (Put(chunk_.data() + done, rest) != rest) RaiseArchive(ArchiveErrorKind::TooLittleSpace);
        }
        codec_.ReportBytes(static_cast<std::int64_t>(n), h.PackedSize, codec_.stats_.TotalPackedSize);
    }
    h.LastDataPos = static_cast<std::int32_t>(disk_.Position() - 1);
    h.LastDisk = static_cast<std::uint8_t>(codec_.currentDisk_);
    assert(h.LastDisk >= h.FirstDisk);
}

// Stage 2, the disk change: the full disk closed, the next one asked for
// (the handler may change the folder it goes in) and created.
void ArchiveCodec::DiskSpan::NextDisk() {
    disk_.Close();
    if (codec_.currentDisk_ >= kMaxDisk) RaiseArchive(ArchiveErrorKind::TooManyDisks);
    ++codec_.currentDisk_;
    if (!codec_.Handles(ArchiveEvent::NewDisk)) RaiseArchive(ArchiveErrorKind::NoNewDiskHandler);
    std::string dir = diskDirectory_;
    codec_.Disturbed();
    codec_.NewDisk(codec_.currentDisk_, dir);
    codec_.CheckAbort();
    CreateDisk(ArchiveJoin(dir, platform::ChangeFileExt(name_, "." + std::to_string(codec_.currentDisk_))));
    assert(disk_.Position() == 0);
}

// Stage 3: disk 1 again (asked for when it is no longer in place), its
// headers rewritten with the positions the copy gave them.
void ArchiveCodec::DiskSpan::RewriteHeaders() {
    assert(!disk_.IsOpen() && !source_.IsOpen());
    std::string first = firstDisk_;
    HostFile again = codec_.OpenDisk(1, HostFile::Mode::ReadWrite, first);
    codec_.headers_.WriteToStream(again);
}

}  // namespace installer
