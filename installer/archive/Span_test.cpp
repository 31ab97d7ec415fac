// Spreading an archive over disk files and extracting from them again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "installer/archive/ArchiveErrors.h"
#include "installer/compressor/TmslCompress.h"
#include "platform/core/hostio/HostFault.h"
#include "platform/core/runtime/LittleEndian.h"
#include "testkit/files/ArchiveTestFiles.h"

namespace installer {
namespace {

using testing::RandomBytes;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Fixture that keeps a temp dir and two index-aligned lists, member paths and their contents; the
// constructor packs them into dir/files.1 and Span() spreads that archive over disk folders.
struct SpanSet {
    TempDir dir;
    std::vector<std::string> members;
    std::vector<std::string> contents;

    // Three incompressible members, packed, then spanned over disks of
    // 12,000 bytes, disk n in folder "diskn".
    SpanSet() {
        // Member i is 10000 + 1000*i bytes from seed 20 + i, so 10000, 11000 and 12000 bytes,
        // 33000 in all, which cannot fit on two disks of 12000.
        for (int i = 0; i < 3; ++i) {
            members.push_back(dir / ("src/m" + std::to_string(i) + ".bin"));
            contents.push_back(RandomBytes(10000 + 1000 * i, 20 + i));
            WriteFile(members.back(), contents.back());
        }
        TTmslCompress c(MakeHostPathArchiveHost());
        c.CompressionLevel = colNone;
        c.SetCompressedFile(dir / "files.1");
        c.SetFilesToProcess(members);
        c.Compress(false, 0);
    }

    // Only builds the path dir/diskN; the folder is created by Span or by the new-disk handler,
    // not here.
    std::string Disk(int n) const { return dir / ("disk" + std::to_string(n)); }

    // Returns how many times OnNewDisk was called; disk 1's folder is made up front because
    // SpanToDisks is given it directly as the first target.
    int Span() {
        std::filesystem::create_directories(Disk(1));
        TTmslCompress c(MakeHostPathArchiveHost());
        c.SetCompressedFile(dir / "files.1");
        c.SpanDiskCapacity = 12000;
        int asked = 0;
        // Disk n gets its own folder, created when asked; asking for disk 1 returns the existing
        // folder so that SpanToDisks can go back to it.
        c.OnNewDisk = [&](TTmslCompress&, int n, std::string& path) {
            ++asked;
            if (n == 1) {
                path = Disk(1);  // disk 1 again, to rewrite the headers
                return;
            }
            std::filesystem::create_directories(Disk(n));
            path = Disk(n);
        };
        // Reads dir/files.1 and writes files.1, files.2, … into the disk folders, naming each
        // after its disk number.
        c.SpanToDisks(Disk(1), "A:\\files.1");
        return asked;
    }
};

TEST(Span, ThreeDisksAndTheirReExtraction) {
    SpanSet set;
    EXPECT_EQ(set.Span(), 2);  // disks 2 and 3; disk 1 is still there for the headers
    // Each disk n must hold files.n, and no disk file may exceed the 12000-byte capacity.
    for (int n = 1; n <= 3; ++n) {
        std::string file = set.Disk(n) + "/files." + std::to_string(n);
        ASSERT_TRUE(std::filesystem::exists(file)) << n;
        EXPECT_LE(std::filesystem::file_size(file), 12000u);
    }
    // No fourth folder means the 33000 data bytes plus headers fit on three disks.
    EXPECT_FALSE(std::filesystem::exists(set.Disk(4)));

    // A fresh reader opened on disk 1 alone must see every header of the set.
    TTmslCompress c(MakeHostPathArchiveHost());
    c.SetCompressedFile(set.Disk(1) + "/files.1");
    ASSERT_EQ(c.Count(), 3);
    EXPECT_TRUE(c.Headers().Spanned);
    EXPECT_EQ(c.Headers().FileHeaders(0).FirstDisk, 1);
    // The head takes 5 bytes and each header 172, so the first header's NextHeader points at 177,
    // where the second header starts.
    EXPECT_EQ(c.Headers().FileHeaders(0).NextHeader, 5 + 172);
    EXPECT_EQ(c.Headers().FileHeaders(2).LastDisk, 3);
    std::vector<int> disks;
    // Records each disk number asked for and maps it to its folder; only disks 2 and 3 are checked
    // because disk 1 is already open.
    c.OnNewDisk = [&](TTmslCompress&, int n, std::string& path) {
        disks.push_back(n);
        path = set.Disk(n);
    };
    c.ExtractDirectory = set.dir / "out";
    c.SetFilesToProcess(set.members);
    c.Extract();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(ReadFile(set.dir / ("out/m" + std::to_string(i) + ".bin")) == set.contents[i]) << i;
    EXPECT_THAT(disks, ::testing::Contains(2));
    EXPECT_THAT(disks, ::testing::Contains(3));
}

TEST(Span, ALastDiskHoldingOneByteOfAMemberExtracts) {
    TempDir dir;
    const std::string member = dir / "src/one.bin";
    const std::string content = RandomBytes(5000, 77);
    WriteFile(member, content);
    TTmslCompress pack(MakeHostPathArchiveHost());
    pack.CompressionLevel = colNone;
    pack.SetCompressedFile(dir / "files.1");
    pack.SetFilesToProcess({member});
    pack.Compress(false, 0);
    ASSERT_EQ(pack.Count(), 1);
    const TFileHeader& packedHeader = pack.Headers().FileHeaders(0);
    // Positions are inclusive, so with DataStart 177 and LastDataPos 5176 the data is 5000 bytes.
    const std::int64_t data = packedHeader.LastDataPos - packedHeader.DataStart + 1;

    // Disk 1 takes the head, the one header and all of the data but its last byte.
    const std::string disk1 = dir / "disk1", disk2 = dir / "disk2";
    std::filesystem::create_directories(disk1);
    TTmslCompress span(MakeHostPathArchiveHost());
    span.SetCompressedFile(dir / "files.1");
    // Head (5) plus one header (172) plus data less one byte, so exactly one data byte is left for
    // disk 2.
    span.SpanDiskCapacity = static_cast<int>(5 + 172 + data - 1);
    span.OnNewDisk = [&](TTmslCompress&, int n, std::string& path) {
        // Disk 2's folder is created only when the span asks for it.
        if (n == 2) std::filesystem::create_directories(disk2);
        path = n == 1 ? disk1 : disk2;
    };
    span.SpanToDisks(disk1, "files.1");
    // Disk 2 holds just that one byte, and nothing spills onto a third disk.
    ASSERT_EQ(std::filesystem::file_size(disk2 + "/files.2"), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir / "disk3"));

    TTmslCompress x(MakeHostPathArchiveHost());
    x.SetCompressedFile(disk1 + "/files.1");
    ASSERT_EQ(x.Count(), 1);
    EXPECT_EQ(x.Headers().FileHeaders(0).LastDisk, 2);
    // Extraction must open disk 2 to read the last byte, so the handler maps both numbers.
    x.OnNewDisk = [&](TTmslCompress&, int n, std::string& path) { path = n == 1 ? disk1 : disk2; };
    x.ExtractDirectory = dir / "out";
    x.SetFilesToProcess({member});
    x.Extract();
    EXPECT_TRUE(ReadFile(dir / "out/one.bin") == content);
}

// Across the disks of a set a member's data runs from its first disk to its
// last: a header whose data begins or ends inside another member's, on any
// disk, makes the set corrupt before any disk is asked for.
TEST(Span, MembersSharingDataAcrossDisksAreRefused) {
    SpanSet set;
    set.Span();
    const std::string first = set.Disk(1) + "/files.1";
    const std::string good = ReadFile(first);
    // Stores v as a 4-byte little-endian integer at byte offset at, in place.
    auto put32 = [](std::string& bytes, std::size_t at, std::int32_t v) {
        platform::WriteI32LE(bytes, at, v);
    };
    // Header i: FirstDisk at +140, DataStart +132, LastDisk +12, LastDataPos +16.
    auto header = [](int i) { return 5 + 172 * static_cast<std::size_t>(i); };
    // Writes the disk number as one byte at diskAt and the position as a 32-bit value at posAt,
    // both relative to header i.
    auto place = [&](std::string& bytes, int i, std::size_t diskAt, std::size_t posAt, int disk, std::int32_t pos) {
        bytes[header(i) + diskAt] = static_cast<char>(disk);
        put32(bytes, header(i) + posAt, pos);
    };
    auto firstAt = [&](std::string& b, int i, int disk, std::int32_t pos) { place(b, i, 140, 132, disk, pos); };
    auto lastAt = [&](std::string& b, int i, int disk, std::int32_t pos) { place(b, i, 12, 16, disk, pos); };
    TTmslCompress packed(MakeHostPathArchiveHost());
    packed.SetCompressedFile(first);
    ASSERT_EQ(packed.Count(), 3);
    // A copy taken before any patch, so the cases can use the second member's true DataStart and
    // LastDataPos.
    const TFileHeader m1 = packed.Headers().FileHeaders(1);
    ASSERT_EQ(m1.FirstDisk, 1);
    ASSERT_EQ(m1.LastDisk, 2);  // the second member runs on from disk 1 onto disk 2
    // Each case patches one header of a fresh copy; refused tells whether Count must throw. Only
    // the last case, starting one byte past the second member's last byte on disk 2, touches no
    // other member's data.
    const struct {
        const char* what;
        std::function<void(std::string&)> patch;
        bool refused;
    } cases[] = {
        {"the third starting at the head of disk 2", [&](std::string& b) { firstAt(b, 2, 2, 0); }, true},
        {"the first ending on disk 2", [&](std::string& b) { lastAt(b, 0, 2, 0); }, true},
        {"the third over every disk", [&](std::string& b) { firstAt(b, 2, 1, m1.DataStart + 1); }, true},
        {"the third on the second's last byte", [&](std::string& b) { firstAt(b, 2, 2, m1.LastDataPos); }, true},
        {"the third right after the second", [&](std::string& b) { firstAt(b, 2, 2, m1.LastDataPos + 1); }, false},
    };
    // Each case starts again from the unpatched bytes so patches never add up, and it overwrites
    // disk 1's file in place.
    for (const auto& c : cases) {
        std::string bytes = good;
        c.patch(bytes);
        WriteFile(first, bytes);
        TTmslCompress x(MakeHostPathArchiveHost());
        x.SetCompressedFile(first);
        int asked = 0;
        // The handler only counts, so any disk prompt would show up in asked rather than open a
        // file.
        x.OnNewDisk = [&](TTmslCompress&, int, std::string&) { ++asked; };
        // Count must either return 3 for an accepted case or throw the corrupt-archive text for a
        // refused one.
        try {
            EXPECT_EQ(x.Count(), 3) << c.what;
            EXPECT_FALSE(c.refused) << c.what;
        } catch (const ETmslCompress& e) {
            EXPECT_TRUE(c.refused) << c.what;
            EXPECT_STREQ(e.what(), archive_text::kCorrupt) << c.what;
        }
        EXPECT_EQ(asked, 0) << c.what;
    }
}

TEST(Span, MissingDisk) {
    SpanSet set;
    set.Span();
    // Disk 3's folder is deleted, while disks 1 and 2 remain.
    std::filesystem::remove_all(set.Disk(3));
    TTmslCompress c(MakeHostPathArchiveHost());
    c.SetCompressedFile(set.Disk(1) + "/files.1");
    c.ExtractDirectory = set.dir / "out";
    c.OnNewDisk = [&](TTmslCompress&, int n, std::string& path) {
        if (n == 2) path = set.Disk(2);
    };
    // Only the third member is asked for, and its data ends on disk 3.
    c.SetFilesToProcess({set.members[2]});
    int asked = 0;
    // This handler replaces the one set above. For any disk but 2 it leaves path as it was and
    // counts, so the reader keeps looking where disk 2 was.
    c.OnNewDisk = [&](TTmslCompress&, int n, std::string& path) {
        if (n == 2)
            path = set.Disk(2);
        else
            ++asked;
    };
    try {
        c.Extract();
        FAIL();
    } catch (const ETmslCompress& e) {
        // After the prompts the error names files.3 inside disk 2's folder, the path the handler
        // left unchanged.
        EXPECT_EQ(std::string(e.what()), "Cannot open the compressed file " + set.Disk(2) + "\\files.3");  // where disk 2 was
    }
    // Four prompts for the missing disk are made before extraction gives up.
    EXPECT_EQ(asked, 4);
    EXPECT_FALSE(std::filesystem::exists(set.dir / "out/m2.bin"));
    // directory_iterator needs the out folder to exist, so this checks that it exists and is
    // empty.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(set.dir / "out"), {}), 0);

    // Without a handler the first missing disk is an error at once.
    TTmslCompress d(MakeHostPathArchiveHost());
    d.SetCompressedFile(set.Disk(1) + "/files.1");
    d.ExtractDirectory = set.dir / "out";
    d.SetFilesToProcess({set.members[1]});
    try {
        d.Extract();
        FAIL();
    } catch (const ETmslCompress& e) {
        EXPECT_STREQ(e.what(), "Could not open the correct disk file 2");
    }

    // A Cancel in the disk prompt ends the extraction as an abort.
    TTmslCompress e(MakeHostPathArchiveHost());
    e.SetCompressedFile(set.Disk(1) + "/files.1");
    e.ExtractDirectory = set.dir / "out";
    int prompts = 0, aborted = 0;
    // Setting Abort on the instance passed in cancels extraction: OnAborted runs once and Extract
    // returns instead of throwing.
    e.OnNewDisk = [&](TTmslCompress& s, int, std::string&) {
        ++prompts;
        s.Abort = true;
    };
    e.OnAborted = [&](TTmslCompress&) { ++aborted; };
    e.SetFilesToProcess({set.members[1]});
    e.Extract();
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(aborted, 1);
}

// One instance is reused across the attempts, and only capacity, handler and target change between
// them.
TEST(Span, NeedsANewDiskHandler) {
    SpanSet set;
    std::filesystem::create_directories(set.Disk(1));
    TTmslCompress c(MakeHostPathArchiveHost());
    c.SetCompressedFile(set.dir / "files.1");
    c.SpanDiskCapacity = 12000;
    // At 12000 bytes the archive needs further disks, and with no OnNewDisk set the span throws.
    try {
        c.SpanToDisks(set.Disk(1), "files.1");
        FAIL();
    } catch (const ETmslCompress& e) {
        EXPECT_STREQ(e.what(),
                     "There was no event handler for the OnNewDisk event, therefore no new disk could be inserted");
    }
    c.SpanDiskCapacity = 4000;  // the rest of an 8 KiB chunk does not fit a fresh disk
    c.OnNewDisk = [](TTmslCompress&, int, std::string&) {};
    try {
        c.SpanToDisks(set.Disk(1), "files.1");
        FAIL();
    } catch (const ETmslCompress& e) {
        EXPECT_STREQ(e.what(), "There is too little space on this disk to operate");
    }
    c.SpanDiskCapacity = 100;  // not even the headers fit
    c.OnNewDisk = [](TTmslCompress&, int, std::string&) {};
    EXPECT_THROW(c.SpanToDisks(set.Disk(1), "files.1"), ETmslCompress);
    // Disk 1 may not be the source itself.
    c.SpanDiskCapacity = 0;
    try {
        c.SpanToDisks(set.dir.Path().string(), "files.1");
        FAIL();
    } catch (const ETmslCompress& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create the file " + set.dir.Path().string() + "\\files.1");
    }
    // A header that cannot be written makes the disk full, whether the
    // archive's head or a member's header fails: no disk file is left that
    // would pass for the archive.
    for (int nth : {1, 2}) {
        const std::string disk = set.dir / ("failing" + std::to_string(nth));
        std::filesystem::create_directories(disk);
        try {
            // The fault lives only inside the try block, so it covers just this SpanToDisks call.
            platform::ScopedHostFault fault(platform::HostCall::Write, nth, ENOSPC);
            c.SpanToDisks(disk, "files.1");
            ADD_FAILURE() << "write " << nth << " failed and the span went on";
        } catch (const EtcDiskFull& e) {
            EXPECT_STREQ(e.what(), "The disk is full") << nth;
        }
        // After the failed write no files.1 is left in the target folder.
        EXPECT_FALSE(std::filesystem::exists(disk + "/files.1")) << nth;
    }
    // The source archive is only read.
    TTmslCompress d(MakeHostPathArchiveHost());
    d.SetCompressedFile(set.dir / "files.1");
    EXPECT_EQ(d.Count(), 3);
    EXPECT_FALSE(d.Headers().Spanned);
}

TEST(Span, NoMoreThan255Disks) {
    TempDir dir;
    // 8192 × 256 = 2,097,152 bytes, which at one 8192-byte chunk per disk needs 256 data disks
    // besides the headers.
    WriteFile(dir / "big.bin", RandomBytes(8192 * 256, 7));
    TTmslCompress c(MakeHostPathArchiveHost());
    c.CompressionLevel = colNone;
    c.SetCompressedFile(dir / "files.1");
    c.SetFilesToProcess({dir / "big.bin"});
    c.Compress(false, 0);
    std::filesystem::create_directories(dir / "disks");
    c.SpanDiskCapacity = 8192;  // a chunk must fit a fresh disk
    // The handler keeps the same path, so every disk file lands in one "disks" folder.
    c.OnNewDisk = [](TTmslCompress&, int, std::string&) {};
    try {
        c.SpanToDisks(dir / "disks", "files.1");
        FAIL();
    } catch (const ETmslCompress& e) {
        EXPECT_STREQ(e.what(), "The archive needs more than 255 disks");
    }
    // Files up to files.255 are written before the limit is hit, and files.256 never is.
    EXPECT_TRUE(std::filesystem::exists(dir / "disks/files.255"));
    EXPECT_FALSE(std::filesystem::exists(dir / "disks/files.256"));
}

TEST(Span, FromAnOffsetOntoOneDisk) {
    SpanSet set;
    // The archive sits between 777 'L' bytes and 56 'T' bytes inside setup.exe.
    WriteFile(set.dir / "setup.exe", std::string(777, 'L') + ReadFile(set.dir / "files.1") + std::string(56, 'T'));
    std::filesystem::create_directories(set.Disk(1));
    TTmslCompress c(MakeHostPathArchiveHost());
    c.SetCompressedFile(set.dir / "setup.exe");
    // Offset tells the reader where the archive starts in setup.exe; no capacity or handler is
    // set, and the whole set goes to disk1/files.1.
    c.Offset = 777;
    c.SpanToDisks(set.Disk(1), "files.1");
    TTmslCompress d(MakeHostPathArchiveHost());
    d.SetCompressedFile(set.Disk(1) + "/files.1");
    d.ExtractDirectory = set.dir / "out";
    d.SetFilesToProcess({set.members[2]});
    d.Extract();
    EXPECT_TRUE(ReadFile(set.dir / "out/m2.bin") == set.contents[2]);
}

}  // namespace
}  // namespace installer
