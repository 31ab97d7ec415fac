// The install library module itself, loaded as the setup loads it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "platform/windows/modules/LoadedModule.h"
#include "platform/windows/registry/RegistryStore.h"
#include "platform/windows/sysroot/SystemRoot.h"
#include "testkit/files/Deadline.h"
#include "testkit/files/SysrootFiles.h"
#include "testkit/files/TempDir.h"

namespace platform {
namespace {

using MergeCfgProc = int (*)(const char*, const char*, const char*, int, int, const char*);
using IntlConfigProc = void (*)(const char*, bool, const char*);
using FixMergeProc = int (*)(const char*, int, bool, const char*);
using UseCountProc = void (*)();

// Folder holding the built IDAPINST.DLL, which each test copies into its own system root before
// loading it.
const std::filesystem::path kBin = VOREL_BIN_DIR;

// Each test gets a fresh system root in which the module sits under D:\SETUP, is loaded with that
// folder as its search path, and has its four exports looked up by name. The fields are built in
// declaration order, so the root exists before the module is loaded and outlives it on teardown.
class InstallLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        // copy_file does not create folders, so D:\SETUP must exist first.
        Files().ForceDirectories("D:\\SETUP");
        std::filesystem::copy_file(kBin / "IDAPINST.DLL", Files().HostPath("D:\\SETUP\\IDAPINST.DLL"));
        module = LoadedModule::Load("IDAPINST.DLL", {"D:\\SETUP"});
        ASSERT_TRUE(module);
        // The aliases above must match the exports' parameter lists exactly; a cast to the wrong
        // one would not be caught here.
        merge = reinterpret_cast<MergeCfgProc>(module->Proc("MergeCfg"));
        intl = reinterpret_cast<IntlConfigProc>(module->Proc("IntlConfig"));
        fix = reinterpret_cast<FixMergeProc>(module->Proc("FixMerge"));
        useCount = reinterpret_cast<UseCountProc>(module->Proc("IncrementIDAPIUseCount"));
        // Stops the test before any null pointer could be called.
        ASSERT_TRUE(merge && intl && fix && useCount);
    }
    static std::string Read(const std::string& path) { return platform::testing::ReadTestFile(path); }

    TempRootDir dir;
    ScopedSystemRoot root{dir.Path()};
    std::unique_ptr<LoadedModule> module;
    MergeCfgProc merge = nullptr;
    IntlConfigProc intl = nullptr;
    FixMergeProc fix = nullptr;
    UseCountProc useCount = nullptr;
};

// Two sections with CRLF line ends; the tests compare whole files byte for byte, so these line
// ends must stay.
const std::string kTemplate = "[System\\Init]\r\nVERSION=4.0\r\n[Drivers\\Paradox\\Init]\r\nNET DIR=\r\n";

// With "***" as the existing file, the target is the template as intl left it: LANGUAGE=0009 added
// after VERSION in System\Init.
TEST_F(InstallLibrary, WithoutAnExistingFileTheTargetIsTheTemplate) {
    testing::WriteTestFile("C:\\BDE\\idapi32.cnf", kTemplate);
    intl("C:\\BDE\\idapi32.cnf", false, "0009");
    EXPECT_EQ(merge("C:\\BDE\\idapi32.cnf", "***", "C:\\BDE\\idapi32.cfg", 1, 0, "0009"), 0);
    EXPECT_EQ(Read("C:\\BDE\\idapi32.cfg"),
              "[System\\Init]\r\nVERSION=4.0\r\nLANGUAGE=0009\r\n[Drivers\\Paradox\\Init]\r\nNET DIR=\r\n");
    // An existing name that is not there counts as none.
    EXPECT_EQ(merge("C:\\BDE\\idapi32.cnf", "C:\\Gone\\idapi.cfg", "C:\\BDE\\second.cfg", 1, 0, "0009"), 0);
    // The stat of the absent path fails, so the merge goes on as with "***" and gives the same
    // text.
    EXPECT_EQ(Read("C:\\BDE\\second.cfg"), Read("C:\\BDE\\idapi32.cfg"));
}

// The user's VERSION=3.5 and SHOP alias stay in place; only the Paradox section the file lacks is
// appended. A second merge finds nothing missing and writes the same text.
TEST_F(InstallLibrary, MergingIntoTheExistingFileKeepsItsAliasesAndReplacesItWhole) {
    testing::WriteTestFile("C:\\BDE\\idapi32.cnf", kTemplate);
    const std::string user = "[Databases\\SHOP\\DB INFO]\r\nPATH=C:\\Shop\r\n[System\\Init]\r\nVERSION=3.5\r\n";
    testing::WriteTestFile("C:\\BDE\\idapi32.cfg", user);
    EXPECT_EQ(merge("C:\\BDE\\idapi32.cnf", "C:\\BDE\\idapi32.cfg", "C:\\BDE\\idapi32.cfg", 1, 0, "0009"), 0);
    const std::string merged = Read("C:\\BDE\\idapi32.cfg");
    EXPECT_EQ(merged, user + "[Drivers\\Paradox\\Init]\r\nNET DIR=\r\n");
    EXPECT_EQ(merge("C:\\BDE\\idapi32.cnf", "C:\\BDE\\idapi32.cfg", "C:\\BDE\\idapi32.cfg", 1, 0, "0009"), 0);
    EXPECT_EQ(Read("C:\\BDE\\idapi32.cfg"), merged);
    // No temporary file is left beside it.
    EXPECT_EQ(Files().FindFiles("C:\\BDE").size(), 2u);
}

// Results traced: a binary existing file gives 2, a missing template 1, an unwritable target 3; in
// each case the target keeps its old bytes.
TEST_F(InstallLibrary, FilesItCannotReadFailTheMergeAndLeaveTheTargetAlone) {
    testing::WriteTestFile("C:\\BDE\\idapi32.cnf", kTemplate);
    // 29 bytes with embedded NULs, so the length is given explicitly.
    const std::string binary("IDAPI\0\x01\x02 binary configuration", 29);
    testing::WriteTestFile("C:\\BDE\\idapi32.cfg", binary);
    EXPECT_EQ(merge("C:\\BDE\\idapi32.cnf", "C:\\BDE\\idapi32.cfg", "C:\\BDE\\idapi32.cfg", 1, 0, "0009"), 2);
    EXPECT_EQ(Read("C:\\BDE\\idapi32.cfg"), binary);
    EXPECT_EQ(merge("C:\\BDE\\missing.cnf", "***", "C:\\BDE\\new.cfg", 1, 0, "0009"), 1);
    EXPECT_FALSE(Files().FileExists("C:\\BDE\\new.cfg"));
    // A target in a folder that does not exist cannot be written.
    EXPECT_EQ(merge("C:\\BDE\\idapi32.cnf", "***", "C:\\NoSuchDir\\idapi32.cfg", 1, 0, "0009"), 3);
    EXPECT_EQ(fix("C:\\BDE\\idapi32.cfg", 1, true, "0009"), 2);
    // A target another program holds stays as it is.
    testing::WriteTestFile("C:\\BDE\\held.cfg", kTemplate);
    // Marked as held, the file may not be written, so both calls return 3 and its contents stay.
    Files().Facts().SetInUse("C:\\BDE\\held.cfg", true);
    EXPECT_EQ(merge("C:\\BDE\\idapi32.cnf", "***", "C:\\BDE\\held.cfg", 1, 0, "0009"), 3);
    EXPECT_EQ(fix("C:\\BDE\\held.cfg", 0, true, "0009"), 3);
    EXPECT_EQ(Read("C:\\BDE\\held.cfg"), kTemplate);
    // Nor can a pipe (never waited on) or a file past the bound of a configuration.
    ASSERT_EQ(::mkfifo(Files().HostPath("C:\\BDE\\pipe.cfg").c_str(), 0600), 0);
    std::string large = kTemplate;
    while (large.size() <= (2u << 20)) large += "; a comment as long as a line may be\r\n";
    testing::WriteTestFile("C:\\BDE\\large.cfg", large);
    // Set before the pipe is touched: opening a FIFO with no writer would block, so this loop must
    // end within 20 seconds.
    const platform::testing::Deadline ends(std::chrono::seconds(20), "reading a pipe as a configuration");
    for (const char* unread : {"C:\\BDE\\pipe.cfg", "C:\\BDE\\large.cfg"}) {
        // Each file is unread, so merge and fix both return 2.
        EXPECT_EQ(merge("C:\\BDE\\idapi32.cnf", unread, "C:\\BDE\\out.cfg", 1, 0, "0009"), 2) << unread;
        EXPECT_EQ(fix(unread, 0, true, "0009"), 2) << unread;
    }
    EXPECT_FALSE(Files().FileExists("C:\\BDE\\out.cfg"));
    EXPECT_EQ(Read("C:\\BDE\\large.cfg"), large);
}

// SAVE16 and then LANGUAGE=0007 are appended to System\Init in that order.
TEST_F(InstallLibrary, FixMergeMarksThe16BitSettingsAndTheUseCountCounts) {
    testing::WriteTestFile("C:\\BDE\\idapi32.cfg", kTemplate);
    EXPECT_EQ(fix("C:\\BDE\\idapi32.cfg", 0, true, "0007"), 0);
    EXPECT_EQ(Read("C:\\BDE\\idapi32.cfg"),
              "[System\\Init]\r\nVERSION=4.0\r\nSAVE16=TRUE\r\nLANGUAGE=0007\r\n[Drivers\\Paradox\\Init]\r\nNET DIR=\r\n");
    // No count yet reads as 0, so two calls write "2".
    useCount();
    useCount();
    EXPECT_EQ(Registry().ReadString(RegRoot::LocalMachine, "Software\\Borland\\Database Engine", "UseCount"), "2");
    // Counts no number can hold, or one more cannot, are no counts either.
    for (const char* bad : {"junk", "99999999999999999999", "9223372036854775807", "2147483647", "-3", "12abc"}) {
        Registry().WriteString(RegRoot::LocalMachine, "Software\\Borland\\Database Engine", "UseCount", bad);
        useCount();
        EXPECT_EQ(Registry().ReadString(RegRoot::LocalMachine, "Software\\Borland\\Database Engine", "UseCount"), "1")
            << bad;
    }
    // 2147483646 + 1 = 2147483647, the largest 32-bit count, is still written.
    Registry().WriteString(RegRoot::LocalMachine, "Software\\Borland\\Database Engine", "UseCount", "2147483646");
    useCount();
    EXPECT_EQ(Registry().ReadString(RegRoot::LocalMachine, "Software\\Borland\\Database Engine", "UseCount"),
              "2147483647");
}

}  // namespace
}  // namespace platform
