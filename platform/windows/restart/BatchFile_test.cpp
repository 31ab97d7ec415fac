/*
 * Tests RunBatchFile, RunBatchText and SplitCommandLine against a temporary system root. Each
 * fixture test writes files through Windows paths, runs a batch, then checks which lines land in
 * done, failed or refused and what stays on disk. The cases cover a self-erasing cleanup batch,
 * replacement through 8.3 names, and refusal of paths outside the root or at drive roots. They
 * also cover DELTREE on links, on a 1000-level tree under a low open-file limit and under an
 * injected removal fault, and files held in use reached through links and aliases.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/resource.h>

#include <cerrno>

#include "platform/core/hostio/HostFault.h"
#include "platform/windows/restart/BatchFile.h"
#include "platform/windows/sysroot/SystemRoot.h"
#include "platform/windows/sysroot/WinPath.h"
#include "testkit/files/FolderChain.h"
#include "testkit/files/SysrootFiles.h"
#include "testkit/files/TempDir.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

struct BatchFixture : ::testing::Test {
    TempRootDir dir;
    // Declared after dir because members are built in declaration order and this one takes
    // dir.Path().
    ScopedSystemRoot root{dir.Path()};
    WinFileSystem& files = Files();
    void write(const std::string& win, const std::string& bytes) { platform::testing::WriteTestFile(win, bytes); }
    std::string read(const std::string& win) { return platform::testing::ReadTestFile(win); }
};

TEST_F(BatchFixture, TheCleanupBatchRemovesTheTemporarySetupAndItself) {
    write("C:\\WINDOWS\\TEMP\\SETUP1\\SETUP.EXE", "MZ");
    write("C:\\WINDOWS\\TEMP\\SETUP1\\files.1", "archive");
    write("C:\\WINDOWS\\TEMP\\SETUP1\\Sub Dir\\x.txt", "x");
    // The batch erases itself on its last line, which works only because RunBatchFile reads the
    // whole file first. The .PIF file is never written, so its ERASE finds nothing.
    write("C:\\WINDOWS\\TEMP\\bat1A2B.bat",
          "ERASE \"C:\\WINDOWS\\TEMP\\SETUP1\\SETUP.EXE\"\r\n"
          "DELTREE /Y \"C:\\WINDOWS\\TEMP\\SETUP1\"\r\n"
          "ERASE \"C:\\WINDOWS\\TEMP\\bat1A2B.PIF\"\r\n"
          "ERASE \"C:\\WINDOWS\\TEMP\\bat1A2B.bat\"\r\n");
    BatchReport report = RunBatchFile("C:\\WINDOWS\\TEMP\\bat1A2B.bat");
    EXPECT_TRUE(report.Clean()) << ::testing::PrintToString(report.failed) << ::testing::PrintToString(report.refused);
    // Four includes the ERASE of the missing .PIF, which counts as done.
    EXPECT_EQ(report.done.size(), 4u);  // a missing file to erase is no error
    EXPECT_FALSE(files.DirectoryExists("C:\\WINDOWS\\TEMP\\SETUP1"));
    EXPECT_FALSE(files.FileExists("C:\\WINDOWS\\TEMP\\bat1A2B.bat"));
    // DELTREE took only SETUP1; its parent folder stays.
    EXPECT_TRUE(files.DirectoryExists("C:\\WINDOWS\\TEMP"));
}

TEST_F(BatchFixture, TheReplacementBatchWorksThroughShortNames) {
    write("C:\\Program Files\\Vorel\\VOREL.EXE", "old");
    write("C:\\Program Files\\Vorel\\VOREL.1", "new");
    // PROGRA~1 is resolved by the file layer to "Program Files", and the command words are lower
    // case.
    BatchReport report = RunBatchText(
        "erase \"C:\\PROGRA~1\\Vorel\\VOREL.EXE\"\nmove \"C:\\PROGRA~1\\Vorel\\VOREL.1\" \"C:\\PROGRA~1\\Vorel\\VOREL.EXE\"\n");
    EXPECT_TRUE(report.Clean()) << ::testing::PrintToString(report.failed) << ::testing::PrintToString(report.refused);
    EXPECT_EQ(read("C:\\Program Files\\Vorel\\VOREL.EXE"), "new");
    EXPECT_FALSE(files.FileExists("C:\\Program Files\\Vorel\\VOREL.1"));
    // The long name stays: the move went to the entry the short name stands for.
    EXPECT_EQ(files.FindFiles("C:\\Program Files\\Vorel").size(), 1u);
    EXPECT_FALSE(files.DirectoryExists("C:\\PROGRA~2"));

    // Bare paths, any case of the command, and a directory as the destination.
    write("C:\\a.txt", "a");
    files.ForceDirectories("C:\\Target");
    // The destination is named in another case than the folder was made in, and it is an existing
    // folder, so the file lands inside it as a.txt.
    report = RunBatchText("MoVe C:\\a.txt C:\\TARGET");
    EXPECT_TRUE(report.Clean());
    EXPECT_EQ(read("C:\\Target\\a.txt"), "a");
}

TEST_F(BatchFixture, LinesOutsideTheRootOrAtADriveRootAreRefusedAndTheRestRuns) {
    // A sibling of the root folder, so a batch that escaped the root could reach it.
    const fs::path outside = dir.Path().parent_path() / (dir.Path().filename().string() + "-outside");
    fs::create_directories(outside);
    std::ofstream(outside / "keep.txt") << "keep";
    fs::create_directories(dir.Path() / "drive_c" / "Links");
    // A link inside drive C that points to the outside folder.
    fs::create_symlink(outside, dir.Path() / "drive_c" / "Links" / "out");
    write("C:\\Data\\keep.db", "db");
    write("C:\\gone.txt", "x");

    // Fourteen lines: thirteen must be refused and only the last one run.
    BatchReport report = RunBatchText(
        "DELTREE /Y C:\\\r\n"
        "ERASE \"D:\\\"\r\n"
        "ERASE C:\\Data\\..\\..\\..\\etc\\passwd\r\n"
        "ERASE \"C:\\Data\\...\\.. \\etc\\passwd\"\r\n"
        "DELTREE /Y \"C:\\Links\\out\"\r\n"
        "ERASE C:\\Links\\out\\keep.txt\r\n"
        "ERASE gone.txt\r\n"
        "ERASE /etc/passwd\r\n"
        "ERASE C:\\Data\\*.*\r\n"
        "ERASE C:\\Data\r\n"
        "FORMAT C:\r\n"
        "ERASE \"C:\\gone.txt\r\n"
        "ERASE C:\\Data\\keep.db C:\\gone.txt\r\n"
        "ERASE C:\\gone.txt\r\n");
    // The entry at index 5, the ERASE through the link to the outside folder, is counted here but
    // its wording is not pinned.
    ASSERT_EQ(report.refused.size(), 13u) << ::testing::PrintToString(report.refused);
    EXPECT_EQ(report.refused[0], "DELTREE /Y C:\\ (a drive root)");
    EXPECT_EQ(report.refused[1], "ERASE \"D:\\\" (a drive root)");
    EXPECT_EQ(report.refused[2], "ERASE C:\\Data\\..\\..\\..\\etc\\passwd (a path leading out of the root)");
    // Components "..." and ".. " count as climbing, just as ".." does.
    EXPECT_EQ(report.refused[3], "ERASE \"C:\\Data\\...\\.. \\etc\\passwd\" (a path leading out of the root)");
    // The link to the outside folder is refused by the file layer's check, not by any ".." in the
    // text.
    EXPECT_EQ(report.refused[4], "DELTREE /Y \"C:\\Links\\out\" (a path leading out of the root)");
    EXPECT_EQ(report.refused[6], "ERASE gone.txt (not a full path)");
    EXPECT_EQ(report.refused[7], "ERASE /etc/passwd (not a full path)");
    EXPECT_EQ(report.refused[8], "ERASE C:\\Data\\*.* (not a valid path)");
    EXPECT_EQ(report.refused[9], "ERASE C:\\Data (ERASE of a directory)");
    EXPECT_EQ(report.refused[10], "FORMAT C: (not a command of the install engine)");
    // One quote, an odd count, so the line is refused before it is split.
    EXPECT_EQ(report.refused[11], "ERASE \"C:\\gone.txt (an unclosed quote)");
    EXPECT_EQ(report.refused[12], "ERASE C:\\Data\\keep.db C:\\gone.txt (ERASE takes one file)");
    EXPECT_EQ(report.done, std::vector<std::string>{"ERASE C:\\gone.txt"});
    EXPECT_FALSE(files.FileExists("C:\\gone.txt"));
    // Nothing outside the root, nothing behind the link and nothing at the drive root was touched.
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    EXPECT_TRUE(files.FileExists("C:\\Data\\keep.db"));
    EXPECT_TRUE(files.DirectoryExists("C:\\WINDOWS"));
    // The outside folder was made by this test beside the root, so the test removes it itself.
    fs::remove_all(outside);
}

TEST_F(BatchFixture, DeltreeRemovesLinksWithoutFollowingThem) {
    write("C:\\Kept\\inside.txt", "inside");
    write("C:\\Tree\\a\\b.txt", "b");
    // A link inside the tree that points at a folder outside the tree but inside the root.
    fs::create_symlink(dir.Path() / "drive_c" / "Kept", dir.Path() / "drive_c" / "Tree" / "a" / "link");
    BatchReport report = RunBatchText("DELTREE /Y C:\\Tree");
    EXPECT_TRUE(report.Clean()) << ::testing::PrintToString(report.failed);
    EXPECT_FALSE(files.DirectoryExists("C:\\Tree"));
    // The link went, and the folder it pointed to kept its file.
    EXPECT_EQ(read("C:\\Kept\\inside.txt"), "inside");
}

// A tree deeper than the folders a process may hold open goes whole: it is
// walked one folder at a time. What is in use stays with the folders that
// hold it, and so does what the file system will not let go; the rest goes.
TEST_F(BatchFixture, DeltreeTakesATreeOfAnyDepth) {
    const fs::path top = dir.Path() / "drive_c" / "Deep";
    std::string bottomWin = "C:\\Deep";
    // One path component per folder level, so bottomWin names the deepest folder of the chain.
    for (int i = 0; i < 1000; ++i) bottomWin += "\\D";  // named in another case, as Windows allows
    auto plant = [&] {
        // Builds a chain of 1000 folders named d under top, whose two files the test then reaches
        // at bottomWin.
        platform::testing::MakeFolderChain(top, 1000, "d", {{"held.dll", "held"}, {"loose.txt", "loose"}});
        std::ofstream(top / "d" / "near.txt") << "near";
    };
    // Lowers the soft open-file limit to 64, far fewer than the 1000 levels, for the life of the
    // object, and restores the saved limits when it ends.
    struct FewFiles {
        rlimit old{};
        FewFiles() {
            ::getrlimit(RLIMIT_NOFILE, &old);
            rlimit few = old;
            few.rlim_cur = 64;
            ::setrlimit(RLIMIT_NOFILE, &few);
        }
        ~FewFiles() { ::setrlimit(RLIMIT_NOFILE, &old); }
    };
    plant();
    {
        FewFiles few;
        const BatchReport report = RunBatchText("DELTREE /Y C:\\Deep");
        EXPECT_TRUE(report.Clean()) << ::testing::PrintToString(report.failed);
    }
    // The whole tree went even with only 64 files open at once.
    EXPECT_FALSE(fs::exists(top));

    plant();
    // Marks the deepest file in use, naming it in upper case.
    CurrentSystemRoot().Facts().SetInUse(bottomWin + "\\HELD.DLL", true);
    BatchReport report = RunBatchText("DELTREE /Y C:\\Deep");
    // One failure line for the whole tree, not one per file.
    EXPECT_EQ(report.failed, std::vector<std::string>{"DELTREE /Y C:\\Deep (the tree could not be deleted whole)"});
    // The held file stays, and with it every folder above it, while the loose files at the bottom
    // and near the top go.
    EXPECT_EQ(read(bottomWin + "\\held.dll"), "held");
    EXPECT_FALSE(files.FileExists(bottomWin + "\\loose.txt"));
    EXPECT_FALSE(fs::exists(top / "d" / "near.txt"));
    // Cleared so the next round starts with nothing held.
    CurrentSystemRoot().Facts().SetInUse(bottomWin + "\\HELD.DLL", false);

    // The third removal fails as a file (or folder) the system keeps would; the rest goes.
    plant();
    {
        // The third host removal fails with EACCES while the fault object lives.
        ScopedHostFault fault(HostCall::Remove, 3, EACCES);
        report = RunBatchText("DELTREE /Y C:\\Deep");
    }
    EXPECT_EQ(report.failed, std::vector<std::string>{"DELTREE /Y C:\\Deep (the tree could not be deleted whole)"});
    // The top folder stays because something below it could not be removed.
    EXPECT_TRUE(fs::exists(top));
    // A second run without the fault takes what remained.
    EXPECT_TRUE(RunBatchText("DELTREE /Y C:\\Deep").Clean());
    EXPECT_FALSE(fs::exists(top));
}

TEST_F(BatchFixture, WhatTheFileSystemRefusesIsAFailureNotASilentSuccess) {
    write("C:\\busy.dll", "in use");
    CurrentSystemRoot().Facts().SetInUse("C:\\busy.dll", true);
    // A held file and a missing move source are both understood lines, so they count as failures,
    // not refusals.
    BatchReport report = RunBatchText("ERASE C:\\busy.dll\nMOVE C:\\missing.1 C:\\missing.dll\n");
    EXPECT_TRUE(report.refused.empty());
    EXPECT_EQ(report.failed, (std::vector<std::string>{"ERASE C:\\busy.dll (the file could not be deleted)",
                                                       "MOVE C:\\missing.1 C:\\missing.dll (the file to move does not exist)"}));
    // A batch file that does not exist yields one failed entry and runs nothing.
    EXPECT_EQ(RunBatchFile("C:\\no.bat").failed.size(), 1u);
}

// Links made inside the root, reached by their long names and their 8.3
// aliases: each line ends carried out, refused or failed, and a file in use
// stays whatever path leads to it.
TEST_F(BatchFixture, LinesThroughLinksAndShortAliasesAreJudgedByTheFileTheyReach) {
    write("C:\\Kept\\busy.txt", "busy");
    write("C:\\Kept\\plain.txt", "plain");
    write("C:\\Kept\\Sub\\held.txt", "held");
    write("C:\\Kept\\Sub\\loose.txt", "loose");
    write("C:\\Kept\\gone.txt", "gone");
    CurrentSystemRoot().Facts().SetInUse("C:\\Kept\\busy.txt", true);
    CurrentSystemRoot().Facts().SetInUse("C:\\Kept\\Sub\\held.txt", true);
    const fs::path links = dir.Path() / "drive_c" / "Links";
    fs::create_directories(links);
    // A folder link and two file links, all inside the root; the asserts below pin their 8.3
    // aliases.
    fs::create_directory_symlink(dir.Path() / "drive_c" / "Kept", links / "InsideKept");
    fs::create_symlink(dir.Path() / "drive_c" / "Kept" / "plain.txt", links / "PlainLink.txt");
    fs::create_symlink(dir.Path() / "drive_c" / "Kept" / "busy.txt", links / "BusyFileLink.txt");
    ASSERT_EQ(files.ShortPathName("C:\\Links\\InsideKept").value(), "C:\\Links\\INSIDE~1");
    ASSERT_EQ(files.ShortPathName("C:\\Links\\PlainLink.txt").value(), "C:\\Links\\PLAINL~1.TXT");
    ASSERT_EQ(files.ShortPathName("C:\\Links\\BusyFileLink.txt").value(), "C:\\Links\\BUSYFI~1.TXT");

    BatchReport report = RunBatchText(
        "ERASE C:\\Links\\INSIDE~1\\busy.txt\r\n"
        "ERASE \"C:\\Links\\InsideKept\\BUSY.TXT\"\r\n"
        "MOVE C:\\Links\\INSIDE~1\\busy.txt C:\\Kept\\moved.txt\r\n"
        "MOVE C:\\Kept\\gone.txt C:\\Links\\INSIDE~1\\busy.txt\r\n"
        "DELTREE /Y C:\\Links\\INSIDE~1\\Sub\r\n"
        "MOVE C:\\Links\\PLAINL~1.TXT C:\\Kept\\plain.txt\r\n"
        "MOVE C:\\Kept\\plain.txt C:\\Links\\INSIDE~1\\plain.txt\r\n"
        "ERASE C:\\Links\\INSIDE~1\r\n"
        "ERASE C:\\Links\\BUSYFI~1.TXT\r\n");
    // busy.txt is held, so it cannot be erased, moved away or replaced through any link, alias or
    // case of its name. DELTREE of Sub through the alias fails whole because held.txt stays.
    // Moving the plain link onto its own target is reported failed, and the target is checked
    // below to still be a regular file.
    EXPECT_EQ(report.failed,
              (std::vector<std::string>{
                  "ERASE C:\\Links\\INSIDE~1\\busy.txt (the file could not be deleted)",
                  "ERASE \"C:\\Links\\InsideKept\\BUSY.TXT\" (the file could not be deleted)",
                  "MOVE C:\\Links\\INSIDE~1\\busy.txt C:\\Kept\\moved.txt (the file could not be moved)",
                  "MOVE C:\\Kept\\gone.txt C:\\Links\\INSIDE~1\\busy.txt (the file could not be moved)",
                  "DELTREE /Y C:\\Links\\INSIDE~1\\Sub (the tree could not be deleted whole)",
                  "MOVE C:\\Links\\PLAINL~1.TXT C:\\Kept\\plain.txt (the file could not be moved)"}));
    // ERASE through the folder link's alias sees a directory and refuses.
    EXPECT_EQ(report.refused, std::vector<std::string>{"ERASE C:\\Links\\INSIDE~1 (ERASE of a directory)"});
    // A file moved onto its own name through a link stays; a link to a busy file is only a link.
    EXPECT_EQ(report.done, (std::vector<std::string>{"MOVE C:\\Kept\\plain.txt C:\\Links\\INSIDE~1\\plain.txt",
                                                     "ERASE C:\\Links\\BUSYFI~1.TXT"}));
    EXPECT_EQ(read("C:\\Kept\\busy.txt"), "busy");
    EXPECT_EQ(read("C:\\Kept\\gone.txt"), "gone");
    EXPECT_EQ(read("C:\\Kept\\Sub\\held.txt"), "held");
    // loose.txt went with the failed DELTREE, and moved.txt was never made.
    EXPECT_FALSE(files.FileExists("C:\\Kept\\Sub\\loose.txt"));
    EXPECT_FALSE(files.FileExists("C:\\Kept\\moved.txt"));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.Path() / "drive_c" / "Kept" / "plain.txt")));
    EXPECT_EQ(read("C:\\Kept\\plain.txt"), "plain");
    // The folder link itself is still there after the refused ERASE.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(links / "InsideKept")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(links / "BusyFileLink.txt")));
}

TEST(CommandLine, QuotesGroupWordsAndAreRemoved) {
    EXPECT_EQ(SplitCommandLine("\"C:\\Program Files\\setup.exe\" -r \"-sD:\\My Setup\" -c"),
              (std::vector<std::string>{"C:\\Program Files\\setup.exe", "-r", "-sD:\\My Setup", "-c"}));
    // Runs of blanks make no empty words, a bare "" makes one, and the open quote runs to the end
    // of the line.
    EXPECT_EQ(SplitCommandLine("  a\t\"\"  \"b c"), (std::vector<std::string>{"a", "", "b c"}));
}

}  // namespace
