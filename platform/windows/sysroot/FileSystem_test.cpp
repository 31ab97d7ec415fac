/*
 * Tests of WinFileSystem against a fresh temporary root: each test gets a RootFixture whose root
 * folder, system root and file system are built anew, then drives the simulated Windows through
 * Windows paths while checking the host tree under "drive_c" directly. Helpers either place bytes
 * on the host, bypassing the code under test, or write and read through Open, so each check can
 * compare both sides. Steps inside a test depend on earlier ones: files made, renamed or marked in
 * use at one point are what later steps find. Locks, forked holders and pipes exercise IsHeldBy
 * against real host processes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fstream>
#include <set>

#include "platform/core/hostio/HostIo.h"
#include "platform/core/inifile/IniFile.h"
#include "platform/windows/sysroot/SystemRoot.h"
#include "testkit/files/Deadline.h"
#include "testkit/files/TempDir.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Members are built in declaration order, so the system root is made over the temporary folder
// before the file system reference is taken from it; reordering them would use an unmade root.
struct RootFixture : ::testing::Test {
    TempRootDir dir;
    ScopedSystemRoot root{dir.Path()};
    WinFileSystem& files = root.Root().Files();
    fs::path drive = dir.Path() / "drive_c";

    // Places bytes straight on the host, parents included, for states the file system should find
    // but did not make; the stream is a temporary, so it is closed before the next statement runs.
    void put(const fs::path& host, const std::string& bytes) {
        fs::create_directories(host.parent_path());
        std::ofstream(host, std::ios::binary) << bytes;
    }
    // Writes through the simulated Windows, so the path is resolved as a program would see it; the
    // stream lives only for this call.
    void write(const std::string& win, const std::string& bytes) {
        FileStream f = files.Open(win, FileMode::Create);
        f.WriteBuffer(bytes.data(), bytes.size());
    }
    // The buffer is sized from the stream's Size(), so this reads the whole file in one
    // ReadBuffer.
    std::string read(const std::string& win) {
        FileStream f = files.Open(win, FileMode::Read);
        std::string s(static_cast<size_t>(f.Size()), '\0');
        f.ReadBuffer(s.data(), s.size());
        return s;
    }
    // Every file below a host folder, for "nothing landed there" checks.
    static std::set<std::string> tree(const fs::path& p) {
        // Relative names make two snapshots of one folder comparable; with the error code, a
        // missing folder gives an empty set instead of throwing.
        std::set<std::string> out;
        std::error_code ec;
        for (fs::recursive_directory_iterator it(p, ec), end; !ec && it != end; it.increment(ec))
            out.insert(it->path().lexically_relative(p).string());
        return out;
    }
};

}  // namespace

// The constructor of the system root lays out the Windows folders and platform.ini; the current
// directory starts at the drive root.
TEST_F(RootFixture, FreshRootHasTheSystemFolders) {
    EXPECT_TRUE(fs::is_directory(drive / "WINDOWS" / "SYSTEM32"));
    EXPECT_TRUE(fs::is_directory(drive / "WINDOWS" / "TEMP"));
    EXPECT_TRUE(fs::is_directory(drive / "Program Files"));
    EXPECT_TRUE(fs::is_regular_file(dir.Path() / "platform.ini"));
    EXPECT_EQ(files.CurrentDir(), "C:\\");
}

TEST_F(RootFixture, ExistingNamesMatchAnyCaseNewNamesKeepTheirs) {
    ASSERT_TRUE(files.ForceDirectories("C:\\Program Files\\VorelSoft\\Data"));
    // Every existing folder is found in another case, while the new file keeps "New File.TXT"
    // exactly as written.
    write("c:\\PROGRAM FILES\\vorelsoft\\data\\New File.TXT", "abc");
    EXPECT_TRUE(fs::is_regular_file(drive / "Program Files" / "VorelSoft" / "Data" / "New File.TXT"));
    EXPECT_TRUE(files.FileExists("C:\\program files\\VORELSOFT\\DATA\\new file.txt"));
    EXPECT_TRUE(files.DirectoryExists("c:/program files/vorelsoft"));
    EXPECT_FALSE(files.FileExists("C:\\program files\\vorelsoft"));
    EXPECT_EQ(files.FileSize("C:\\Program Files\\VorelSoft\\Data\\new file.txt"), 3);
    EXPECT_EQ(files.FileSize("C:\\nothing"), -1);
    // The existing part takes the host's spelling, the missing "x\Y" stays as given.
    EXPECT_EQ(files.HostPath("c:\\program files\\vorelsoft\\DATA\\x\\Y"),
              drive / "Program Files" / "VorelSoft" / "Data" / "x" / "Y");
    EXPECT_EQ(files.WinPathOf(drive / "Program Files" / "VorelSoft"), "C:\\Program Files\\VorelSoft");
    EXPECT_EQ(files.WinPathOf(dir.Path() / "drive_d"), "D:\\");
    EXPECT_THROW(files.WinPathOf("/etc/passwd"), EPathRefused);
    ASSERT_TRUE(files.SetCurrentDir("c:\\program files\\vorelsoft"));
    // The current directory keeps the caller's spelling, not the host's.
    EXPECT_EQ(files.CurrentDir(), "C:\\program files\\vorelsoft");  // the spelling given
    EXPECT_EQ(read("data\\NEW FILE.txt"), "abc");
    // From "C:\program files\vorelsoft", ".." drops the last name, giving "C:\program files\x".
    EXPECT_EQ(files.ExpandFileName("..\\x"), "C:\\program files\\x");
    EXPECT_FALSE(files.SetCurrentDir("C:\\missing"));
    // A UNC path lives below "unc".
    ASSERT_TRUE(files.ForceDirectories("\\\\Server\\Share\\Dir"));
    EXPECT_TRUE(fs::is_directory(dir.Path() / "unc" / "Server" / "Share" / "Dir"));
    EXPECT_TRUE(files.DirectoryExists("\\\\SERVER\\share\\dir"));
}

TEST_F(RootFixture, NothingIsWrittenOutsideTheRoot) {
    TempRootDir outside;
    put(outside.Path() / "victim.txt", "keep");
    auto before = tree(outside.Path());
    // A host path has no drive letter, so it is read as a path on the current drive C:.
    std::string outsideWin = outside.Path().string();  // "/tmp/vorel-root-..." read as a Windows path

    // ".." stops at the drive root; an absolute host path lands on drive C: of the root.
    write("C:\\..\\..\\..\\..\\..\\..\\escape.txt", "x");
    EXPECT_TRUE(fs::is_regular_file(drive / "escape.txt"));
    ASSERT_TRUE(files.ForceDirectories(outsideWin));
    write(outsideWin + "/victim.txt", "overwritten?");
    // relative_path strips the leading "/", so "/tmp/..." becomes drive_c/tmp/.../victim.txt and
    // the real file outside is untouched.
    EXPECT_TRUE(fs::is_regular_file(drive / outside.Path().relative_path() / "victim.txt"));
    // Relative to "C:\", the three ".." stop at the root, so "tmp\made" is made below drive_c.
    EXPECT_TRUE(files.ForceDirectories("..\\..\\..\\tmp\\made"));
    EXPECT_TRUE(fs::is_directory(drive / "tmp" / "made"));

    // Symbolic links that lead out (or nowhere) are refused, for reads and writes.
    fs::create_directory_symlink(outside.Path(), drive / "out");
    fs::create_symlink(outside.Path() / "victim.txt", drive / "victim.lnk");
    fs::create_symlink(outside.Path() / "not-yet.txt", drive / "dangling.lnk");
    // Every operation that changes something raises EPathRefused for a path through a link that
    // leads out or nowhere, whether the target exists or not.
    EXPECT_THROW(write("C:\\out\\victim.txt", "x"), EPathRefused);
    EXPECT_THROW(write("C:\\OUT\\new.txt", "x"), EPathRefused);
    EXPECT_THROW(write("C:\\victim.lnk", "x"), EPathRefused);
    EXPECT_THROW(write("C:\\dangling.lnk", "x"), EPathRefused);
    EXPECT_THROW(files.ForceDirectories("C:\\out\\sub"), EPathRefused);
    EXPECT_THROW(files.DeleteFile("C:\\out\\victim.txt"), EPathRefused);
    EXPECT_THROW(files.CopyFile("C:\\escape.txt", "C:\\out\\copy.txt", false), EPathRefused);
    EXPECT_THROW(files.MoveFile("C:\\escape.txt", "C:\\out\\moved.txt", true), EPathRefused);
    EXPECT_THROW(files.Open("C:\\out\\victim.txt", FileMode::Read), EPathRefused);
    EXPECT_THROW(files.CreateTempFile("C:\\out", "bat"), EPathRefused);
    // Queries answer false or nothing for the same paths instead of raising.
    EXPECT_FALSE(files.FileExists("C:\\out\\victim.txt"));
    EXPECT_TRUE(files.FindFiles("C:\\out").empty());
    // Both ".lnk" entries lead out of the root or to nothing, so the listing leaves them out.
    EXPECT_EQ(files.FindFiles("C:\\", "*.lnk").size(), 0u);
    // The snapshot taken before proves nothing was created, removed or changed outside.
    EXPECT_EQ(tree(outside.Path()), before);
    EXPECT_EQ(ReadWholeFile(outside.Path() / "victim.txt").value(), "keep");

    // A link that stays inside the root is an ordinary path.
    fs::create_directory_symlink(drive / "WINDOWS", drive / "winlink");
    write("C:\\winlink\\inside.txt", "ok");
    EXPECT_EQ(read("C:\\WINDOWS\\inside.txt"), "ok");

    // A name holding '|' is refused even by a pure path query.
    EXPECT_THROW(files.HostPath("C:\\bad|name"), EPathRefused);
    EXPECT_FALSE(files.FileExists(""));
}

TEST_F(RootFixture, CopyMoveDeleteAndInUseFiles) {
    write("C:\\a.txt", "alpha");
    // Milliseconds are part of the time set, so the copy's equal time below includes them.
    ASSERT_TRUE(files.SetFileDateTime("C:\\a.txt", EncodeDateTime(1999, 12, 31, 23, 59, 58, 500)));
    EXPECT_TRUE(files.CopyFile("C:\\A.TXT", "C:\\b.txt", true));
    EXPECT_EQ(read("C:\\b.txt"), "alpha");
    EXPECT_EQ(files.FileDateTime("C:\\b.txt"), files.FileDateTime("C:\\a.txt"));  // the copy keeps the time
    // With failIfExists the existing b.txt stops the copy.
    EXPECT_FALSE(files.CopyFile("C:\\a.txt", "C:\\b.txt", true));
    write("C:\\c.txt", "gamma");
    EXPECT_FALSE(files.MoveFile("C:\\c.txt", "C:\\b.txt", false));
    // The destination spelled "B.TXT" finds the existing b.txt, which replaceExisting lets the
    // move replace.
    EXPECT_TRUE(files.MoveFile("C:\\c.txt", "C:\\B.TXT", true));
    EXPECT_EQ(read("C:\\b.txt"), "gamma");
    EXPECT_FALSE(files.FileExists("C:\\c.txt"));
    EXPECT_TRUE(files.MoveFile("C:\\b.txt", "C:\\Bee.txt", false));
    // Source and destination match ignoring case, yet the host name is changed to "BEE.TXT".
    EXPECT_TRUE(files.MoveFile("C:\\bee.txt", "C:\\BEE.TXT", false));  // only the case changes
    EXPECT_TRUE(fs::is_regular_file(drive / "BEE.TXT"));
    EXPECT_FALSE(fs::exists(drive / "Bee.txt"));

    // In use: readable, but not deleted, replaced, moved or written.
    files.Facts().SetInUse("c:\\a.TXT", true);
    EXPECT_TRUE(files.IsInUse("C:\\A.txt"));
    EXPECT_FALSE(files.DeleteFile("C:\\a.txt"));
    EXPECT_FALSE(files.MoveFile("C:\\a.txt", "C:\\z.txt", true));
    EXPECT_FALSE(files.MoveFile("C:\\BEE.TXT", "C:\\a.txt", true));
    EXPECT_FALSE(files.CopyFile("C:\\BEE.TXT", "C:\\a.txt", false));
    EXPECT_FALSE(files.SetFileDateTime("C:\\a.txt", 0));
    EXPECT_THROW(files.Open("C:\\a.txt", FileMode::ReadWrite), EFOpenError);
    EXPECT_THROW(files.Open("C:\\a.txt", FileMode::Create), EFCreateError);
    EXPECT_EQ(read("C:\\a.txt"), "alpha");
    // The same file reached through a link and an 8.3 alias is as much in use.
    fs::create_directory_symlink(drive, drive / "Drive Link");
    fs::create_symlink(drive / "a.txt", drive / "Alpha Link.txt");
    ASSERT_EQ(files.ShortPathName("C:\\Drive Link").value(), "C:\\DRIVEL~1");
    // "Drive Link" loses its space and keeps six characters, DRIVEL, then "~1"; "Alpha Link.txt"
    // becomes ALPHAL~1.TXT the same way; all three paths reach drive_c/a.txt, so the refusal
    // follows the file, not the text.
    for (const char* path : {"C:\\DRIVEL~1\\A.TXT", "C:\\Drive Link\\a.txt", "C:\\ALPHAL~1.TXT"}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(files.IsInUse(path));
        EXPECT_FALSE(files.SetFileDateTime(path, 0));
        EXPECT_THROW(files.Open(path, FileMode::ReadWrite), EFOpenError);
        EXPECT_THROW(files.Open(path, FileMode::Create), EFCreateError);
    }
    EXPECT_FALSE(files.DeleteFile("C:\\DRIVEL~1\\a.txt"));
    EXPECT_FALSE(files.MoveFile("C:\\DRIVEL~1\\a.txt", "C:\\z.txt", true));
    EXPECT_FALSE(files.MoveFile("C:\\BEE.TXT", "C:\\Drive Link\\A.TXT", true));
    EXPECT_FALSE(files.CopyFile("C:\\BEE.TXT", "C:\\DRIVEL~1\\a.txt", false));
    // A link and its file are never moved onto each other; the link itself may go.
    fs::create_symlink(drive / "BEE.TXT", drive / "Bee Link.txt");
    // Moving the link onto its own file, or the file onto its link, is refused either way; the
    // link still reads "gamma" after.
    EXPECT_FALSE(files.MoveFile("C:\\BEELIN~1.TXT", "C:\\bee.txt", true));
    EXPECT_FALSE(files.MoveFile("C:\\bee.txt", "C:\\Bee Link.txt", true));
    EXPECT_EQ(read("C:\\BEELIN~1.TXT"), "gamma");
    fs::remove(drive / "Bee Link.txt");
    // Two names of one file: a move leaves it under the destination's name only.
    fs::create_hard_link(drive / "BEE.TXT", drive / "Bee Twin.txt");
    EXPECT_FALSE(files.MoveFile("C:\\BEE.TXT", "C:\\BEETWI~1.TXT", false));
    EXPECT_TRUE(files.MoveFile("C:\\BEE.TXT", "C:\\BEETWI~1.TXT", true));
    EXPECT_FALSE(fs::exists(drive / "BEE.TXT"));
    EXPECT_EQ(read("C:\\Bee Twin.txt"), "gamma");
    // BEE.TXT is restored under its old name for the steps below.
    ASSERT_TRUE(files.MoveFile("C:\\Bee Twin.txt", "C:\\BEE.TXT", false));
    // Deleting the link through its short name removes the link itself; a.txt, still in use, keeps
    // its content.
    EXPECT_TRUE(files.DeleteFile("C:\\ALPHAL~1.TXT"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(drive / "Alpha Link.txt")));
    fs::remove(drive / "Drive Link");
    EXPECT_EQ(read("C:\\a.txt"), "alpha");
    // a.txt leaves the in-use list so that later delete can succeed.
    files.Facts().SetInUse("C:\\a.txt", false);
    // Held by a running program: a shared lock on any part of the file, as a
    // table's reader holds it, or the file open in another process.
    const HeldFiles none = HeldFiles::OfOtherProcesses();
    EXPECT_FALSE(files.IsHeldBy("C:\\a.txt", none));
    {
        const int fd = ::open((drive / "a.txt").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        // A read lock on one byte only, at offset 1, is enough to count as held, even with the
        // empty snapshot, since locks are asked of the host directly.
        struct flock lock {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 1;
        lock.l_len = 1;
        ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
        EXPECT_TRUE(files.IsHeldBy("C:\\A.TXT", none));
        ::close(fd);
        EXPECT_FALSE(files.IsHeldBy("C:\\a.txt", none));
        // "opened" tells the test that the child has the file open; "done" keeps the child waiting
        // until the test closes its write end, when the child's read returns 0.
        int opened[2], done[2];
        ASSERT_EQ(::pipe(opened), 0);
        ASSERT_EQ(::pipe(done), 0);
        const pid_t holder = ::fork();
        ASSERT_GE(holder, 0);
        if (holder == 0) {
            const int held = ::open((drive / "a.txt").c_str(), O_RDONLY);
            char end = 0;
            ::close(done[1]);
            const bool told = held >= 0 && ::write(opened[1], "o", 1) == 1;
            ::_exit(told && ::read(done[0], &end, 1) == 0 ? 0 : 1);  // until the test closes its end
        }
        ::close(done[0]);
        ::close(opened[1]);
        char mark = 0;
        // Waits until the child holds the file before asking.
        ASSERT_EQ(::read(opened[0], &mark, 1), 1);
        ::close(opened[0]);
        // A snapshot taken now sees the child's open file; the older snapshot, from before the
        // child existed, does not.
        EXPECT_TRUE(files.IsHeldBy("C:\\a.txt", HeldFiles::OfOtherProcesses()));
        EXPECT_FALSE(files.IsHeldBy("C:\\a.txt", none));  // a snapshot from before
        ::close(done[1]);
        int status = 0;
        ASSERT_EQ(::waitpid(holder, &status, 0), holder);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_FALSE(files.IsHeldBy("C:\\a.txt", HeldFiles::OfOtherProcesses()));
    }
    EXPECT_TRUE(files.DeleteFile("C:\\a.txt"));
    // The second delete finds nothing, an ordinary failure answered with false.
    EXPECT_FALSE(files.DeleteFile("C:\\a.txt"));
    {
        // A pipe is never held, and asking never waits for a writer.
        ASSERT_EQ(::mkfifo((drive / "pipe").c_str(), 0600), 0);
        const platform::testing::Deadline askingEnds(std::chrono::seconds(20), "asking whether a pipe is held");
        EXPECT_FALSE(files.IsHeldBy("C:\\PIPE", HeldFiles::OfOtherProcesses()));
        EXPECT_FALSE(files.IsWriteLocked("C:\\pipe"));
        EXPECT_TRUE(files.DeleteFile("C:\\pipe"));
    }

    EXPECT_FALSE(files.DeleteFile("C:\\WINDOWS"));
    EXPECT_FALSE(files.RemoveDir("C:\\WINDOWS"));  // not empty
    EXPECT_TRUE(files.CreateDir("C:\\empty"));
    EXPECT_FALSE(files.CreateDir("C:\\empty"));
    // The parent "C:\no" is missing, so CreateDir makes nothing.
    EXPECT_FALSE(files.CreateDir("C:\\no\\parent"));
    EXPECT_TRUE(files.RemoveDir("C:\\EMPTY"));
    EXPECT_FALSE(files.RemoveDir("C:\\"));
    // A whole tree goes by any spelling of its name; a drive root, a file, a
    // link to a folder or nothing at all is no tree to delete.
    put(drive / "Tree" / "Sub" / "a.txt", "a");
    fs::create_directory_symlink(drive / "WINDOWS", drive / "Tree" / "winlink");
    fs::create_directory_symlink(drive / "Tree" / "Sub", drive / "sublink");
    EXPECT_FALSE(files.DeleteTree("C:\\"));
    EXPECT_FALSE(files.DeleteTree("C:\\Tree\\Sub\\a.txt"));
    EXPECT_FALSE(files.DeleteTree("C:\\sublink"));
    EXPECT_FALSE(files.DeleteTree("C:\\Missing"));
    EXPECT_EQ(read("C:\\Tree\\Sub\\a.txt"), "a");
    EXPECT_TRUE(files.DeleteTree("C:\\tree"));
    EXPECT_FALSE(fs::exists(drive / "Tree"));
    EXPECT_TRUE(files.DirectoryExists("C:\\WINDOWS\\SYSTEM32"));
    // After the tree is gone, sublink leads nowhere and is removed on the host.
    fs::remove(drive / "sublink");
    {
        // Given the running programs, a file one of them locks stays, with
        // the folders that hold it; the rest goes.
        put(drive / "Work" / "Sub" / "t.db", "table");
        put(drive / "Work" / "old.tmp", "x");
        const int fd = ::open((drive / "Work" / "Sub" / "t.db").c_str(), O_RDWR | O_CLOEXEC);
        struct flock lock {};
        // A write lock with l_len 0 covers the whole file.
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
        // The snapshot is of other processes and this one holds the lock, so what keeps t.db is
        // the lock itself, checked when asked.
        const HeldFiles running = HeldFiles::OfOtherProcesses();
        EXPECT_FALSE(files.DeleteTree("C:\\Work", &running));
        EXPECT_EQ(read("C:\\Work\\Sub\\t.db"), "table");
        EXPECT_FALSE(fs::exists(drive / "Work" / "old.tmp"));
        ::close(fd);
        // With the lock released, the same older snapshot lets the whole tree go.
        EXPECT_TRUE(files.DeleteTree("C:\\Work", &running));
        EXPECT_FALSE(fs::exists(drive / "Work"));
    }
    // The message names the path as the caller spelled it.
    try {
        files.Open("C:\\missing.txt", FileMode::Read);
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file C:\\missing.txt");
    }
}

TEST_F(RootFixture, FileTimesReadBackEqual) {
    write("C:\\t.bin", "");
    // The times include milliseconds and one second past the largest signed 32-bit Unix time; each
    // must read back equal, not merely close.
    for (TDateTime dt : {EncodeDateTime(1980, 1, 1), EncodeDateTime(2003, 7, 14, 10, 20, 30, 123),
                         EncodeDateTime(2038, 1, 19, 3, 14, 8, 1), EncodeDateTime(1999, 3, 28, 1, 59, 59, 999)}) {
        ASSERT_TRUE(files.SetFileDateTime("C:\\T.BIN", dt));
        EXPECT_EQ(files.FileDateTime("c:\\t.bin").value(), dt);
    }
    // NaN is no date, and a missing file has no time to set or read.
    EXPECT_FALSE(files.SetFileDateTime("C:\\t.bin", NAN));
    EXPECT_FALSE(files.SetFileDateTime("C:\\none.bin", 1000));
    EXPECT_FALSE(files.FileDateTime("C:\\none.bin").has_value());
}

TEST_F(RootFixture, TemporaryFilesAreNewAndUnique) {
    std::set<std::string> names;
    for (int i = 0; i < 50; ++i) {
        // The prefix "batch" is cut to its first three characters, "bat".
        std::string name = files.CreateTempFile("C:\\WINDOWS\\TEMP", "batch");
        ASSERT_FALSE(name.empty());
        EXPECT_EQ(name.rfind("C:\\WINDOWS\\TEMP\\bat", 0), 0u) << name;
        // "batXXXX.tmp" fixes the length: three prefix characters, four hex digits, ".tmp".
        EXPECT_EQ(name.size(), std::string("C:\\WINDOWS\\TEMP\\batXXXX.tmp").size());
        EXPECT_TRUE(files.FileExists(name));
        EXPECT_EQ(files.FileSize(name), 0);
        names.insert(name);
    }
    // Fifty calls gave fifty distinct names, each a new empty file.
    EXPECT_EQ(names.size(), 50u);
    EXPECT_EQ(files.CreateTempFile("C:\\no such dir", "bat"), "");
}

TEST_F(RootFixture, ShortNamesFindsAndMasks) {
    ASSERT_TRUE(files.ForceDirectories("C:\\Program Files\\Common Files"));
    ASSERT_TRUE(files.ForceDirectories("C:\\Programs Extra"));
    write("C:\\Program Files\\readme.txt", "");
    write("C:\\Program Files\\Long Name.html", "");
    // "readme.txt" already fits 8.3 and stays as it is; only "Program Files" is shortened.
    EXPECT_EQ(files.ShortPathName("c:\\program files\\readme.txt").value(), "C:\\PROGRA~1\\readme.txt");
    // "Programs Extra" shares the first six characters PROGRA, so it takes the next number, ~2.
    EXPECT_EQ(files.ShortPathName("C:\\Programs Extra").value(), "C:\\PROGRA~2");
    // The name is shortened to LONGNA~1 and its extension cut to three characters, HTM.
    EXPECT_EQ(files.ShortPathName("C:\\Program Files\\Long Name.html").value(), "C:\\PROGRA~1\\LONGNA~1.HTM");
    EXPECT_EQ(files.ShortPathName("C:\\").value(), "C:\\");
    EXPECT_FALSE(files.ShortPathName("C:\\Program Files\\missing.txt").has_value());

    // Sorted by name: "Common Files", "Long Name.html", "readme.txt".
    auto all = files.FindFiles("C:\\program files");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].name, "Common Files");
    EXPECT_TRUE(all[0].directory);
    EXPECT_EQ(all[1].name, "Long Name.html");
    EXPECT_EQ(files.FindFiles("C:\\Program Files", "*.TXT").size(), 1u);
    EXPECT_TRUE(MatchesMask("README.TXT", "re?dme.*"));
    // "readme.*" matches a name with no dot at all, while "*.b" matches only an ending ".b".
    EXPECT_TRUE(MatchesMask("readme", "readme.*"));
    EXPECT_TRUE(MatchesMask("a.b.c", "*.c"));
    EXPECT_FALSE(MatchesMask("a.b.c", "*.b"));
    EXPECT_TRUE(MatchesMask("anything", "*.*"));

    // A short form reaches the entry it stands for, whatever the case; one
    // that stands for no entry is a new name, kept as written.
    EXPECT_TRUE(files.FileExists("C:\\PROGRA~1\\LONGNA~1.HTM"));
    EXPECT_TRUE(files.DirectoryExists("c:\\progra~2"));
    // Short forms reach existing folders; the new "new.txt" keeps its spelling.
    EXPECT_EQ(files.HostPath("C:\\PROGRA~1\\COMMON~1\\new.txt"), dir.Path() / "drive_c/Program Files/Common Files/new.txt");
    EXPECT_FALSE(files.FileExists("C:\\PROGRA~3\\readme.txt"));
    ASSERT_TRUE(files.MoveFile("C:\\PROGRA~1\\readme.txt", "C:\\PROGRA~1\\COMMON~1\\readme.txt", false));
    EXPECT_TRUE(files.FileExists("C:\\Program Files\\Common Files\\readme.txt"));
    // PROGRA~9 stands for no entry, so a folder of that very name is made.
    ASSERT_TRUE(files.ForceDirectories("C:\\PROGRA~9"));
    EXPECT_TRUE(files.DirectoryExists("C:\\PROGRA~9"));
    EXPECT_FALSE(files.FileExists("C:\\PROGRA~9\\readme.txt"));
}

TEST_F(RootFixture, DriveOfFixedCapacityFillsUp) {
    // Drive A: gets a capacity of 1000 bytes in platform.ini.
    IniFile(dir.Path() / "platform.ini").WriteString("Drives", "A", "1000");
    ASSERT_TRUE(files.ForceDirectories("A:\\"));
    EXPECT_EQ(files.DiskFree('a'), 1000);
    FileStream f = files.Open("A:\\SETUP.1", FileMode::Create);
    std::string block(600, 'x');
    EXPECT_EQ(f.Write(block.data(), block.size()), 600u);
    // Only 400 bytes were left after the first 600, so the second write stops there and the stream
    // reports the disk full.
    EXPECT_EQ(f.Write(block.data(), block.size()), 400u);
    EXPECT_TRUE(f.DiskFull());
    EXPECT_THROW(f.WriteBuffer(block.data(), 1), EWriteError);
    f.Close();
    EXPECT_EQ(files.DiskFree('A'), 0);
    EXPECT_EQ(files.FileSize("A:\\setup.1"), 1000);
    write("C:\\big.bin", std::string(10, 'b'));
    // Ten bytes no longer fit on the full drive A:.
    EXPECT_FALSE(files.CopyFile("C:\\big.bin", "A:\\big.bin", false));
    // C: has no capacity entry, so its free space is the host's.
    EXPECT_GT(files.DiskFree('c'), 0);
}

TEST_F(RootFixture, AProgramMarkedExecutableCanBeStartedAndItsCopyToo) {
    write("C:\\setup.exe", "#!/bin/sh\nexit 7\n");
    // A file made by Open cannot yet be run by its owner.
    EXPECT_EQ(fs::status(drive / "setup.exe").permissions() & fs::perms::owner_exec, fs::perms::none);
    ASSERT_TRUE(files.MarkExecutable("c:\\SETUP.EXE"));
    // The copy keeps the execute permission, as the loop below proves by running both.
    EXPECT_TRUE(files.CopyFile("C:\\setup.exe", "C:\\copy.exe", false));
    for (const char* name : {"setup.exe", "copy.exe"}) {
        const int status = std::system(("'" + (drive / name).string() + "'").c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << name;
    }
    EXPECT_FALSE(files.MarkExecutable("C:\\missing.exe"));
    // A drive root is no file, so it is not marked.
    EXPECT_FALSE(files.MarkExecutable("C:\\"));
}
