/*
 * Exercises HostFile and the HostIo helpers in a temporary folder: reads and writes at the file's
 * own position, opening only regular files, whole-file and first-line reads bounded before any
 * byte is read, counted faults and hooks through the scoped guards, appends, permissions and
 * private folders. Faults are armed with ScopedHostFault and ScopedHostCallHook, so each block
 * disarms its kind when it ends.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/core/hostio/HostFault.h"
#include "platform/core/hostio/HostFile.h"
#include "platform/core/hostio/HostIo.h"
#include "testkit/files/SparseFile.h"
#include "testkit/files/TempDir.h"

using namespace platform;

TEST(HostFile, ReadsAndWritesWholeCountsAtItsOwnPosition) {
    platform::testing::TempDir dir;
    HostFile f;
    ASSERT_TRUE(f.Open(dir / "a.bin", HostFile::Mode::CreateNew));
    EXPECT_EQ(f.Write("hello world", 11), 11u);
    EXPECT_EQ(f.Position(), 11);
    ASSERT_TRUE(f.Seek(6));
    char buf[16] = {};
    EXPECT_EQ(f.Read(buf, sizeof buf), 5u) << "the end of the file stops a read without an error";
    EXPECT_EQ(std::string(buf, 5), "world");
    EXPECT_EQ(f.LastError(), 0);
    EXPECT_EQ(f.Size(), 11);
    EXPECT_TRUE(f.SetSize(5));
    // Opened holds the facts from when the new file was empty, so it stays 0 after the writes and
    // the truncation; Current reads them again.
    EXPECT_EQ(f.Opened().size, 0);
    EXPECT_EQ(f.Current()->size, 5);
    EXPECT_TRUE(f.Close());
    EXPECT_TRUE(f.Close()) << "closing twice is harmless";
    // SetSize cut "hello world" to its first five bytes.
    EXPECT_EQ(ReadWholeFile(dir / "a.bin").value(), "hello");
    EXPECT_EQ(HostFileFactsOf(dir / "a.bin")->size, 5);
    EXPECT_FALSE(HostFileFactsOf(dir / "none").has_value());

    // Only regular files open, and without waiting for a writer.
    EXPECT_FALSE(f.Open(dir.Path(), HostFile::Mode::Read));
    // open succeeds on a folder in read mode; the regular-file check then refuses it with EISDIR.
    EXPECT_EQ(f.LastError(), EISDIR);
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    // The pipe is opened non-blocking and refused as not regular, so the test does not hang
    // waiting for a writer.
    EXPECT_FALSE(f.Open(dir / "pipe", HostFile::Mode::Read));
    EXPECT_FALSE(f.Open(dir / "missing", HostFile::Mode::Read));
    EXPECT_EQ(f.LastError(), ENOENT);
}

// A whole-file read takes a file up to its bound and refuses a larger one,
// or a pipe, before reading a byte; a first-line read reads that far only.
TEST(HostFile, WholeFileReadsAreBoundedBeforeAnyByteIsRead) {
    platform::testing::TempDir dir;
    const auto exact = dir.Write("exact.ini", std::string(1000, 'x'));
    EXPECT_EQ(ReadWholeFile(exact, 1000)->size(), 1000u);
    try {
        // A size of 1000 against a bound of 999 raises before anything is allocated.
        ReadWholeFile(exact, 999);
        ADD_FAILURE() << "one byte past the bound was read";
    } catch (const EFileTooLarge& e) {
        EXPECT_EQ(e.Message(), "The file " + exact.string() + " was not read: it is larger than 999 bytes");
    }
    // 8 GiB that take no disk: refused at once, whatever the memory.
    const auto huge = platform::testing::WriteSparseFile(dir / "huge.ini", "[Links]\r\n", std::uintmax_t{8} << 30);
    // Refused from the size seen at opening, so no memory is spent on the 8 GiB.
    EXPECT_THROW(ReadWholeFile(huge), EFileTooLarge);
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    try {
        ReadWholeFile(dir / "pipe");
        ADD_FAILURE() << "a pipe was read";
    } catch (const EHostIoError& e) {
        EXPECT_EQ(e.Message(), "Cannot read " + (dir / "pipe").string() + ": it is not a regular file");
    }
    EXPECT_FALSE(ReadWholeFile(dir / "missing").has_value());

    const auto version = platform::testing::WriteSparseFile(dir / "VersaoBD.txt", "2.5\r\nmore", std::uintmax_t{8} << 30);
    // The first piece is min(4096, 17) bytes; the line end sits at 3, so "2.5" comes back without
    // reading further.
    EXPECT_EQ(ReadFirstLine(version, 16), "2.5");
    // Bound 3: the first piece gets 3 bytes and no line end, the second gets none and ends the
    // loop; 3 is not above the bound, so "1.0".
    EXPECT_EQ(ReadFirstLine(dir.Write("one.txt", "1.0"), 3), "1.0") << "a last line without its end";
    EXPECT_EQ(ReadFirstLine(dir.Write("lf.txt", "\nsecond"), 3), "");
    // Bound 5: six bytes "1.0000" are read with no line end, and 6 is above 5.
    EXPECT_THROW(ReadFirstLine(dir.Write("long.txt", "1.0000\r\n"), 5), EFileTooLarge);
    const auto endless = platform::testing::WriteSparseFile(dir / "endless.txt", "", std::uintmax_t{8} << 30);
    // The file holds only zero bytes: 4097 of them are read, none a line end, so the line is too
    // long.
    EXPECT_THROW(ReadFirstLine(endless, 4096), EFileTooLarge) << "a first line that never ends is cut at the bound";
    EXPECT_THROW(ReadFirstLine(dir / "pipe", 16), EHostIoError);
    EXPECT_FALSE(ReadFirstLine(dir / "missing", 16).has_value());
}

TEST(HostFile, TheFailingDeviceFailsTheNthCallOnceWithItsError) {
    platform::testing::TempDir dir;
    HostFile f;
    ASSERT_TRUE(f.Open(dir / "a.bin", HostFile::Mode::CreateNew));
    {
        // ClearHostFault keeps hooks, so this hook still counts after the inner fault ends.
        int writes = 0;  // a hook armed with a fault of its kind outlives the fault
        ScopedHostCallHook count(HostCall::Write, [&](const std::string&) { ++writes; });
        {
            ScopedHostFault fault(HostCall::Write, 2, EIO);
            EXPECT_EQ(f.Write("a", 1), 1u);
            EXPECT_EQ(f.Write("b", 1), 0u);
            EXPECT_EQ(f.LastError(), EIO);
            // The count reached zero on "b", so "c" writes and lands at offset 1, right after "a".
            EXPECT_EQ(f.Write("c", 1), 1u) << "a fault fires once";
        }
        HostFile other;
        ASSERT_TRUE(other.Open(dir / "other.bin", HostFile::Mode::CreateNew));
        EXPECT_EQ(other.Write("d", 1), 1u);
        // The hook runs before each fault check, the failing "b" included: a, b, c and d make 4.
        EXPECT_EQ(writes, 4);
    }
    {
        ScopedHostFault fault(HostCall::Sync, 1, ENOSPC);
        EXPECT_FALSE(f.Sync());
        EXPECT_EQ(f.LastError(), ENOSPC);
        // The Sync fault fired once and is spent.
        EXPECT_TRUE(f.Sync());
    }
    {
        // A file only read is closed without a fault; the written one fails.
        ScopedHostFault fault(HostCall::Close, 1, EIO);
        HostFile reader;
        ASSERT_TRUE(reader.Open(dir / "a.bin", HostFile::Mode::Read));
        // The reader was opened read-only, so its Close never asks the fault; the written file's
        // Close is the first counted one.
        EXPECT_TRUE(reader.Close());
        EXPECT_FALSE(f.Close());
        EXPECT_EQ(f.LastError(), EIO);
    }
    {
        ScopedHostFault fault(HostCall::Rename, 1, EXDEV);
        EXPECT_FALSE(RenameHostFile(dir / "a.bin", dir / "b.bin"));
        // HostCallFails set errno, and RenameHostFile made no rename.
        EXPECT_EQ(errno, EXDEV);
        EXPECT_TRUE(RenameHostFile(dir / "a.bin", dir / "b.bin"));
    }
    // "b" never reached the file, so only "a" and "c" are there, now under the new name.
    EXPECT_EQ(ReadWholeFile(dir / "b.bin").value(), "ac");
}

TEST(HostFile, AppendsLandAtTheEndAndAFailedOneSaysSo) {
    platform::testing::TempDir dir;
    const auto log = dir / "requests.log";
    EXPECT_TRUE(AppendToFile(log, "one\n"));
    HostFile f;
    ASSERT_TRUE(f.Open(log, HostFile::Mode::Append));
    ASSERT_TRUE(f.Seek(0));
    // O_APPEND puts the bytes at the end, after "one\n", whatever the position.
    EXPECT_EQ(f.Write("two\n", 4), 4u) << "an append ignores the position";
    EXPECT_TRUE(f.Close());
    {
        ScopedHostFault fault(HostCall::Write, 1, ENOSPC);
        // The Write fault makes Write fall short, so nothing of "lost\n" is appended.
        EXPECT_FALSE(AppendToFile(log, "lost\n"));
    }
    // The missing parent folder makes Open fail, so nothing is written.
    EXPECT_FALSE(AppendToFile(dir / "no" / "such.log", "x"));
    EXPECT_EQ(ReadWholeFile(log).value(), "one\ntwo\n");
}

TEST(HostFile, PermissionsArePutAsGivenAndReadBack) {
    platform::testing::TempDir dir;
    HostFile f;
    ASSERT_TRUE(f.Open(dir / "p.bin", HostFile::Mode::CreateNew));
    ASSERT_TRUE(f.SetPermissions(0604));
    // fchmod sets the bits exactly, unlike the mode given at creation.
    EXPECT_EQ(f.Current()->permissions, 0604u) << "the umask plays no part";
    EXPECT_TRUE(f.Close());
    EXPECT_EQ(HostFileFactsOf(dir / "p.bin")->permissions, 0604u);
    // The file is closed, so there is no descriptor to change.
    EXPECT_FALSE(f.SetPermissions(0600)) << "a closed file has none to set";
}

TEST(HostFile, APrivateFolderIsNewAndOnlyItsOwnersAndAMissingParentSaysWhy) {
    platform::testing::TempDir dir;
    int error = -1;
    const auto a = MakePrivateFolder(dir.Path(), "setup", error);
    const auto b = MakePrivateFolder(dir.Path(), "setup", error);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(error, 0);
    // Each call makes a new folder with a different name, even with the same prefix.
    EXPECT_NE(*a, *b);
    EXPECT_EQ(a->filename().string().rfind("setup", 0), 0u);
    EXPECT_EQ(a->parent_path(), dir.Path());
    struct stat st {};
    ASSERT_EQ(::stat(a->c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // mkdtemp creates the folder with mode 0700.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_FALSE(MakePrivateFolder(dir / "missing", "setup", error));
    // The error is left in the out parameter from errno.
    EXPECT_EQ(error, ENOENT);
}
