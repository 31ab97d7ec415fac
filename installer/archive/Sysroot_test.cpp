// The archive inside the simulated Windows: Windows paths, names that ignore
// case, a diskette drive of fixed capacity, and nothing outside the root.
#include <gtest/gtest.h>

#include "installer/archive/ArchiveErrors.h"
#include "installer/compressor/TmslCompress.h"
#include "platform/windows/sysroot/SystemRoot.h"
#include "testkit/files/ArchiveTestFiles.h"
#include "testkit/files/TempDir.h"

namespace installer {
namespace {

using testing::RandomBytes;
using testing::ReadFile;
using testing::WriteFile;

// Packs three 9000-byte members uncompressed and spreads the archive over 12000-byte diskettes in
// A:. It then extracts the set by answering each disk request with the folder that disk was kept
// in. Last come two edge cases: a spanned set refused as a source, and a capacity set on the
// archive that holds on a larger drive.
TEST(SysrootArchive, DiskettesOfFixedCapacity) {
    platform::TempRootDir dir;
    platform::ScopedSystemRoot scoped(dir.Path());
    std::filesystem::path root = dir.Path();
    // The capacity of A: that SpanToDisks has to respect: 12000 bytes.
    WriteFile((root / "platform.ini").string(), "[Drives]\r\nA=12000\r\n");
    std::vector<std::string> contents;
    for (int i = 0; i < 3; ++i) {
        // 3 × 9000 = 27000 bytes in all, more than two 12000-byte diskettes hold.
        contents.push_back(RandomBytes(9000, 40 + i));
        WriteFile((root / ("drive_c/Src/M" + std::to_string(i) + ".BIN")).string(), contents.back());
    }
    TTmslCompress c;
    // Stored without compression, so the data size, and with it the number of disks, is
    // predictable.
    c.CompressionLevel = colNone;
    c.SetCompressedFile("C:\\Dist\\files.1");
    // Each name differs in case from the file on disk, and the extraction below finds the members
    // under these very spellings.
    c.SetFilesToProcess({"c:\\src\\m0.bin", "C:\\SRC\\M1.bin", "C:\\Src\\m2.BIN"});
    c.Compress(false, 0);
    ASSERT_TRUE(std::filesystem::exists(root / "drive_c/Dist/files.1"));

    // Swapping diskettes: the one in A: goes to C:\Disks\<its number>, and
    // disk n comes back from there when it was in the drive before.
    std::filesystem::create_directories(root / "drive_a");
    // Moves every file in drive_a to drive_c/Disks/<n>, with n the extension minus its dot:
    // "files.2" goes to Disks/2.
    auto eject = [&] {
        for (auto& e : std::filesystem::directory_iterator(root / "drive_a")) {
            std::filesystem::path keep = root / ("drive_c/Disks/" + e.path().extension().string().substr(1));
            std::filesystem::create_directories(keep);
            std::filesystem::rename(e.path(), keep / e.path().filename());
        }
    };
    std::vector<int> asked;
    // Records the disk asked for and ejects the diskette in the drive. It puts disk n back when it
    // was written before, then answers with the drive A:.
    c.OnNewDisk = [&](TTmslCompress&, int n, std::string& path) {
        asked.push_back(n);
        eject();
        std::filesystem::path back = root / ("drive_c/Disks/" + std::to_string(n));
        if (std::filesystem::exists(back))
            for (auto& e : std::filesystem::directory_iterator(back))
                std::filesystem::rename(e.path(), root / "drive_a" / e.path().filename());
        path = "A:";
    };
    c.SpanToDisks("A:\\", "files.1");
    // 12000 + 12000 bytes fall short of 27000, so a third disk is needed.
    EXPECT_EQ(asked, (std::vector<int>{2, 3, 1}));  // 27 KB on 12 KB diskettes, then disk 1 for the headers
    // The last diskette still sits in A:. Ejecting it brings all three into Disks so that their
    // sizes can be checked.
    eject();
    for (int n = 1; n <= 3; ++n)
        EXPECT_LE(std::filesystem::file_size(root / ("drive_c/Disks/" + std::to_string(n) + "/files." +
                                                     std::to_string(n))),
                  12000u);

    // Reads the set from the kept folders. The first disk is named in upper case (FILES.1), and
    // every later disk n is answered with C:\disks\<n>, in another case again.
    TTmslCompress x;
    x.SetCompressedFile("C:\\Disks\\1\\FILES.1");
    x.ExtractDirectory = "C:\\Program Files\\Out";
    x.OnNewDisk = [&](TTmslCompress&, int n, std::string& path) {
        path = "C:\\disks\\" + std::to_string(n);
    };
    // The names asked for match the stored ones only if case is ignored.
    x.SetFilesToProcess({"C:\\src\\M0.BIN", "c:\\src\\m1.bin", "C:\\Src\\m2.BIN"});
    x.Extract();
    // Written under the names the members were packed with.
    EXPECT_TRUE(ReadFile((root / "drive_c/Program Files/Out/m0.bin").string()) == contents[0]);
    EXPECT_TRUE(ReadFile((root / "drive_c/Program Files/Out/M1.bin").string()) == contents[1]);
    EXPECT_TRUE(ReadFile((root / "drive_c/Program Files/Out/m2.BIN").string()) == contents[2]);

    // A set already spread over disks is no source: its data lie on the other disks.
    std::filesystem::create_directories(root / "drive_c/Again");
    // Disk 1 of the set just spread serves as the source.
    TTmslCompress spanned;
    spanned.SetCompressedFile("C:\\Disks\\1\\FILES.1");
    spanned.OnNewDisk = [](TTmslCompress&, int, std::string&) {};
    EXPECT_THROW(spanned.SpanToDisks("C:\\Again", "files.1"), std::exception);
    // The refusal writes nothing into the target.
    EXPECT_TRUE(std::filesystem::is_empty(root / "drive_c/Again"));

    // The capacity the set is made for holds on a drive with more room.
    std::filesystem::remove_all(root / "drive_c/Disks");
    // Drive A: now reports 1457664 bytes, yet SpanDiskCapacity 12000 must still yield three disks
    // of at most 12000 bytes.
    WriteFile((root / "platform.ini").string(), "[Drives]\r\nA=1457664\r\n");
    TTmslCompress larger;
    larger.SetCompressedFile("C:\\Dist\\files.1");
    larger.SpanDiskCapacity = 12000;
    // The copied handler still captures asked and root by reference.
    larger.OnNewDisk = c.OnNewDisk;
    asked.clear();
    larger.SpanToDisks("A:\\", "files.1");
    EXPECT_EQ(asked, (std::vector<int>{2, 3, 1}));
    eject();
    for (int n = 1; n <= 3; ++n)
        EXPECT_LE(std::filesystem::file_size(root / ("drive_c/Disks/" + std::to_string(n) + "/files." + std::to_string(n))),
                  12000u);
}

// Extracts a 20000-byte member onto E:, whose reported capacity is 10000 bytes.
TEST(SysrootArchive, AFullDriveEndsTheExtraction) {
    platform::TempRootDir dir;
    platform::ScopedSystemRoot scoped(dir.Path());
    WriteFile((dir.Path() / "platform.ini").string(), "[Drives]\r\nE=10000\r\n");
    WriteFile((dir.Path() / "drive_d/big.bin").string(), RandomBytes(20000, 3));
    // A file of the same name already on E:, which the failed extraction must leave untouched.
    WriteFile((dir.Path() / "drive_e/big.bin").string(), "old");
    TTmslCompress c;
    c.SetCompressedFile("D:\\a.1");
    c.SetFilesToProcess({"D:\\big.bin"});
    c.Compress(false, 0);
    c.ExtractDirectory = "E:\\";
    c.SetFilesToProcess({"D:\\big.bin"});
    try {
        c.Extract();
        FAIL();
    } catch (const EtcDiskFull& e) {
        EXPECT_STREQ(e.what(), "The disk is full");
    }
    EXPECT_EQ(ReadFile((dir.Path() / "drive_e/big.bin").string()), "old");
    // Exactly one entry remains on E:, so the failed write left no other file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path() / "drive_e"), {}), 1);

    // A handler that lets it pass meets the size check instead.
    int full = 0;
    // A handler that returns without doing anything; the extraction still fails, calls it at least
    // once and keeps the old file.
    c.OnFullDisk = [&](TTmslCompress&) { ++full; };
    c.SetFilesToProcess({"D:\\big.bin"});
    EXPECT_THROW(c.Extract(), ETmslCompress);
    EXPECT_GE(full, 1);
    EXPECT_EQ(ReadFile((dir.Path() / "drive_e/big.bin").string()), "old");
}

// Forges member names in a valid archive by overwriting bytes of the stored path. Each forged name
// must be refused with a message naming the member, and nothing may be extracted.
TEST(SysrootArchive, AMemberNameTheRootCannotHoldIsRefused) {
    platform::TempRootDir dir;
    platform::ScopedSystemRoot scoped(dir.Path());
    WriteFile((dir.Path() / "drive_c/Src/abcd.txt").string(), "payload");
    TTmslCompress c;
    c.SetCompressedFile("C:\\a.1");
    c.SetFilesToProcess({"C:\\Src\\abcd.txt"});
    c.Compress(false, 0);
    const std::string good = ReadFile((dir.Path() / "drive_c/a.1").string());
    const std::string stored = "C:\\Src\\abcd.txt";
    // The test relies on the stored path starting at byte 26. The assertion stops the loop from
    // patching the wrong bytes if the layout differs.
    ASSERT_EQ(good.substr(5 + 21, stored.size()), stored);
    // Names with characters that Windows file names cannot hold, or that end in a dot or a space.
    // Each is 8 characters, like "abcd.txt".
    for (const std::string name : {"a?cd.txt", "a*cd.txt", "a<cd.txt", "a>cd.txt", "a|cd.txt", "a\"cd.txt",
                                   "abcd.tx.", "abcd.tx ", "abcd...."}) {
        std::string forged = good;
        // Byte 26 + 7 = 33 is where "abcd.txt" begins, since "C:\Src\" is 7 characters. The equal
        // length keeps the archive size and the rest of its layout unchanged.
        forged.replace(5 + 21 + 7, name.size(), name);
        WriteFile((dir.Path() / "drive_c/b.1").string(), forged);
        TTmslCompress x;
        x.SetCompressedFile("C:\\b.1");
        x.ExtractDirectory = "C:\\Out";
        x.SetFilesToProcess({"C:\\Src\\" + name});
        try {
            x.Extract();
            ADD_FAILURE() << name;
        } catch (const ETmslCompress& e) {
            EXPECT_EQ(std::string(e.what()), "The file <C:\\Src\\" + name + "> in the archive has no valid file name");
        }
        // Out may be created, but it must stay empty.
        EXPECT_FALSE(std::filesystem::exists(dir.Path() / "drive_c/Out") &&
                     !std::filesystem::is_empty(dir.Path() / "drive_c/Out"))
            << name;
    }
}

// Checks two ways out of the root: ".." parts that climb above a drive root, and a directory link
// that points outside.
TEST(SysrootArchive, NothingLandsOutsideTheRoot) {
    platform::TempRootDir dir;
    platform::ScopedSystemRoot scoped(dir.Path());
    WriteFile((dir.Path() / "drive_c/a.txt").string(), "payload");
    TTmslCompress c;
    c.SetCompressedFile("C:\\a.1");
    c.SetFilesToProcess({"C:\\a.txt"});
    c.Compress(false, 0);
    c.ExtractDirectory = "C:\\..\\..\\..\\up";
    // Asked for in upper case, the member is written under the name it was packed with, a.txt.
    c.SetFilesToProcess({"c:\\A.TXT"});
    c.Extract();
    EXPECT_EQ(ReadFile((dir.Path() / "drive_c/up/a.txt").string()), "payload");  // ".." stops at the drive root

    // A folder link that leads out of the root is refused.
    std::filesystem::create_directory_symlink("/", dir.Path() / "drive_c/out");
    c.ExtractDirectory = "C:\\out\\tmp";
    c.SetFilesToProcess({"C:\\a.txt"});
    EXPECT_THROW(c.Extract(), platform::Exception);
    // Fails only when /tmp/a.txt exists with this payload; a file there with other content does
    // not count.
    EXPECT_FALSE(std::filesystem::exists("/tmp/a.txt") && ReadFile("/tmp/a.txt") == "payload");
}

}  // namespace
}  // namespace installer
