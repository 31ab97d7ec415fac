/*
 * Tests the sysroot-dump program by running its built binary through a shell pipe against a
 * temporary system root. The root's registry and files are first filled through the platform
 * stores, then the whole dump is compared byte for byte. Afterwards HKCU.reg is damaged in three
 * ways, and each must be reported with status 1. Running with no root or with a missing root must
 * end with status 2.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

#include "platform/windows/registry/RegistryStore.h"
#include "platform/windows/sysroot/SystemRoot.h"
#include "testkit/files/SparseFile.h"
#include "testkit/files/TempDir.h"
#include "tools/sysroot-dump/RootDump.h"

using namespace platform;

namespace {
// Reads stdout and stderr together (2>&1) until the pipe runs dry, then takes the exit status from
// pclose through WEXITSTATUS.
std::string run(const std::string& args, int& status) {
    std::string cmd = std::string(VOREL_BIN_DIR) + "/sysroot-dump " + args + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    status = WEXITSTATUS(::pclose(p));
    return out;
}
}  // namespace

TEST(SysrootDump, RegistryAsSortedTextAndFilesAsWindowsPaths) {
    TempRootDir dir;
    {
        ScopedSystemRoot root(dir.Path());
        RegistryStore& reg = Registry();
        // Zulu is created before alpha and "b" is written before "A", yet the dump lists alpha,
        // then Zulu, then A, then b. It sorts rather than keeping insertion order, and not by byte
        // value, since 'Z' (0x5A) is below 'a' (0x61).
        reg.CreateKey(RegRoot::LocalMachine, "Software\\Zulu");
        reg.CreateKey(RegRoot::LocalMachine, "Software\\alpha");
        reg.WriteString(RegRoot::LocalMachine, "Software\\alpha", "b", "2");
        reg.WriteInteger(RegRoot::LocalMachine, "Software\\alpha", "A", 1);
        reg.CreateKey(RegRoot::CurrentUser, "Control Panel\\International");
        reg.WriteString(RegRoot::CurrentUser, "Control Panel\\International", "Locale", "00000416");
        auto& files = Files();
        files.ForceDirectories("C:\\Program Files\\VorelSoft");
        FileStream f = files.Open("C:\\Program Files\\VorelSoft\\vorel.ini", FileMode::Create);
        f.WriteBuffer("[Links]\r\n", 9);
    }
    int status = -1;
    std::string out = run(dir.Path().string(), status);
    EXPECT_EQ(status, 0);
    // Each hive gets its own REGEDIT4 header, and a parent key with no values (Control Panel)
    // still gets a section. Folders end in a backslash, and files are followed by two spaces and
    // their size: 9 for "[Links]\r\n". The WINDOWS folders appear even though this test made none
    // of them.
    EXPECT_EQ(out,
              "REGEDIT4\n\n"
              "[HKEY_LOCAL_MACHINE\\Software]\n\n"
              "[HKEY_LOCAL_MACHINE\\Software\\alpha]\n\"A\"=dword:00000001\n\"b\"=\"2\"\n\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Zulu]\n\n"
              "REGEDIT4\n\n"
              "[HKEY_CURRENT_USER\\Control Panel]\n\n"
              "[HKEY_CURRENT_USER\\Control Panel\\International]\n\"Locale\"=\"00000416\"\n\n"
              "; files\n"
              "C:\\\n"
              "C:\\Program Files\\\n"
              "C:\\Program Files\\VorelSoft\\\n"
              "C:\\Program Files\\VorelSoft\\vorel.ini  9\n"
              "C:\\WINDOWS\\\n"
              "C:\\WINDOWS\\SYSTEM32\\\n"
              "C:\\WINDOWS\\TEMP\\\n");
    // Dumping changes nothing; a damaged hive is reported and ends with status 1.
    std::ofstream(dir.Path() / "HKCU.reg", std::ios::binary) << "not a registry";
    // Even with HKCU damaged, the HKLM keys are still printed.
    out = run(dir.Path().string() + " --registry", status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("; The registry file"), std::string::npos) << out;
    EXPECT_NE(out.find("[HKEY_LOCAL_MACHINE\\Software\\alpha]"), std::string::npos);
    // A root named relative to the current directory shows the same files.
    const std::string cd = "cd '" + dir.Path().parent_path().string() + "' && ";
    // The root is passed as a bare folder name after a cd to its parent.
    std::string cmd = cd + std::string(VOREL_BIN_DIR) + "/sysroot-dump " + dir.Path().filename().string() + " --files";
    FILE* p = ::popen(cmd.c_str(), "r");
    std::string listed;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) listed.append(buf, n);
    EXPECT_EQ(WEXITSTATUS(::pclose(p)), 0);
    EXPECT_NE(listed.find("C:\\Program Files\\VorelSoft\\vorel.ini  9\n"), std::string::npos) << listed;
    // A key nested far deeper than a hive may hold is named with its line, not walked.
    {
        std::ofstream deep(dir.Path() / "HKCU.reg", std::ios::binary);
        deep << "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER";
        for (int i = 0; i < 50000; ++i) deep << "\\k";
        deep << "]\r\n";
    }
    out = run(dir.Path().string() + " --registry", status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("; The registry file " + (dir.Path() / "HKCU.reg").string() +
                       " cannot be read: line 3: a key more than 512 levels deep\n"),
              std::string::npos)
        << out.substr(0, 300);
    // So is a hive past its size bound, before any of it is read.
    platform::testing::WriteSparseFile(dir.Path() / "HKCU.reg", "REGEDIT4\r\n", std::uintmax_t{32} << 20);
    out = run(dir.Path().string() + " --registry", status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("; The registry file " + (dir.Path() / "HKCU.reg").string() +
                       " cannot be read: it is larger than 16777216 bytes\n"),
              std::string::npos)
        << out.substr(0, 300);
    // These are usage and missing-root failures, which end with status 2, apart from the status 1
    // of an unreadable hive.
    run("", status);
    EXPECT_EQ(status, 2);
    run((dir.Path() / "missing").string(), status);
    EXPECT_EQ(status, 2);
}
