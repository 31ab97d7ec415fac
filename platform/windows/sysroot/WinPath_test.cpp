/*
 * Checks path parsing, the file-name splitters and the root-name test against fixed texts, with no
 * disk involved. Each expectation compares a full text form or a boolean, so any change in how
 * separators, dots, drives, shares or device names are treated shows up as one mismatched string.
 */
#include <gtest/gtest.h>

#include "platform/windows/sysroot/WinPath.h"

using namespace platform;

namespace {
// Parses against the default current directory C:\Work and returns Text(), or the marker
// "<invalid>" when ParseWinPath returns false, so refusals and results compare alike in one
// EXPECT_EQ.
std::string full(const std::string& path, const std::string& current = "C:\\Work") {
    WinPath wp;
    return ParseWinPath(path, current, wp) ? wp.Text() : "<invalid>";
}
}  // namespace

TEST(WinPath, FullFormsDotsDrivesAndShares) {
    EXPECT_EQ(full("c:\\Program Files\\x"), "C:\\Program Files\\x");
    EXPECT_EQ(full("D:/a//b/"), "D:\\a\\b");
    EXPECT_EQ(full("data\\temp"), "C:\\Work\\data\\temp");
    EXPECT_EQ(full("\\Windows"), "C:\\Windows");
    EXPECT_EQ(full("/etc/passwd"), "C:\\etc\\passwd");
    // A drive-relative text on the current directory's drive continues from that directory, so
    // c:sub against C:\Work gives C:\Work\sub.
    EXPECT_EQ(full("c:sub", "C:\\Work"), "C:\\Work\\sub");
    // On another drive the same form starts at that drive's root: d:sub gives D:\sub, not a path
    // under Work.
    EXPECT_EQ(full("d:sub", "C:\\Work"), "D:\\sub");
    EXPECT_EQ(full("..\\..\\..\\x"), "C:\\x");  // never above the drive root
    EXPECT_EQ(full("C:\\a\\.\\b\\..\\c"), "C:\\a\\c");
    EXPECT_EQ(full("C:\\a...\\b. "), "C:\\a\\b");  // trailing dots and blanks go, as on Windows
    EXPECT_EQ(full("C:\\"), "C:\\");
    // Two ".." after the share stop at the share itself, just as ".." stops at a drive root.
    EXPECT_EQ(full("\\\\Server\\Share\\..\\..\\x"), "\\\\Server\\Share\\x");
    EXPECT_EQ(full("\\\\server"), "<invalid>");
    EXPECT_EQ(full(""), "<invalid>");
    EXPECT_EQ(full("1:\\x"), "<invalid>");
    EXPECT_EQ(full("C:\\a*b"), "<invalid>");
    EXPECT_EQ(full("C:\\a\x01"), "<invalid>");
    // The length argument keeps the embedded NUL, which a plain literal would end the string at;
    // the NUL counts as a control character.
    EXPECT_EQ(full(std::string("C:\\a\0b", 6)), "<invalid>");
}

TEST(WinPath, FileNameParts) {
    EXPECT_EQ(ExtractFilePath("C:\\dir\\file.txt"), "C:\\dir\\");
    EXPECT_EQ(ExtractFileDir("C:\\dir\\file.txt"), "C:\\dir");
    EXPECT_EQ(ExtractFileDir("C:\\file.txt"), "C:\\");
    EXPECT_EQ(ExtractFileName("C:\\dir\\file.txt"), "file.txt");
    EXPECT_EQ(ExtractFileName("C:file.txt"), "file.txt");
    EXPECT_EQ(ExtractFileExt("C:\\d.ir\\file"), "");
    EXPECT_EQ(ExtractFileExt("archive.tar.gz"), ".gz");
    EXPECT_EQ(ChangeFileExt("C:\\TEMP\\bat1A2B.tmp", ".bat"), "C:\\TEMP\\bat1A2B.bat");
    EXPECT_EQ(ChangeFileExt("C:\\d.ir\\file", ".1"), "C:\\d.ir\\file.1");
    EXPECT_EQ(ChangeFileExt("name.txt", ""), "name");
}

TEST(WinPath, AFileNameOfTheRootIsKeptAsItStands) {
    // Only an exact device base name counts, so longer or shorter relatives such as CONSOLE,
    // com10, LPT0, xcon and .con are ordinary names.
    for (const char* good : {"a.txt", "Program Files", "a b.c d", "~1", ".profile", "x..y", "CONSOLE", "com10", "LPT0",
                             "NULL.txt", "xcon", "AUX_1.dat", ".con"})
        EXPECT_TRUE(IsWinFileName(good)) << good;
    for (const char* bad : {"", ".", "..", "a.", "a ", "a. .", "a?b", "a*b", "a<b", "a>b", "a|b", "a\"b", "a:b", "a\\b",
                            "a/b", "a\x01"})
        EXPECT_FALSE(IsWinFileName(bad)) << bad;
    // Device names, in any case, with or without an extension, are no files.
    for (const char* device : {"CON", "prn", "Aux", "NUL", "COM1", "com9", "LPT1", "lpt9", "con.txt", "NUL.tar.gz",
                               "Com1 .log", "aux .", "LPT3.x y"}) {
        // The device test ignores case, any extension and blanks before the dot, as in "Com1 .log"
        // and "aux .".
        EXPECT_TRUE(IsDeviceName(device)) << device;
        EXPECT_FALSE(IsWinFileName(device)) << device;
    }
}
