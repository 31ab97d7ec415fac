/*
 * Runs the pe-fixture and verinfo tools from the build's binary directory as shell commands and
 * checks what they print. pe-fixture writes a DLL with a chosen version resource, and verinfo
 * reads it back, both by a Windows path under a root and by host path. Further cases cover a code
 * page with no string table, a named pipe that must not block the reader, and translations
 * pe-fixture must reject.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <sys/stat.h>

#include "platform/windows/sysroot/SystemRoot.h"
#include "testkit/files/TempDir.h"

namespace {

std::string Output(const std::string& command) {
    std::string out;
    // Collects the command's whole standard output; pclose as the deleter waits for the command to
    // finish. A failed popen gives an empty string.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    if (!pipe) return out;
    std::array<char, 256> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe.get())) out += buffer.data();
    return out;
}

TEST(VersionTools, WrittenFixtureReadsBackThroughTheProbe) {
    platform::TempRootDir root;
    const std::string bin = VOREL_BIN_DIR;
    const auto file = root.Path() / "drive_c" / "idapi32.dll";
    std::filesystem::create_directories(file.parent_path());
    const std::string write = bin + "/pe-fixture '" + file.string() +
                              "' --dll --file-version 4.0.1.22 --table 040904E4 --string 'CompanyName=Borland "
                              "International' --translation 0409:04E4";
    ASSERT_EQ(std::system(write.c_str()), 0);
    // The Windows path differs in case from the file written under drive_c, so the read goes
    // through verinfo's mapping of C: onto the root given with --windows.
    const std::string out = Output(bin + "/verinfo 'C:\\IDAPI32.DLL' --windows '" + root.Path().string() + "'");
    EXPECT_NE(out.find("CompanyName=Borland International\n"), std::string::npos) << out;
    EXPECT_NE(out.find("FileVersion=4.0.1.22\n"), std::string::npos) << out;
    EXPECT_NE(out.find("FileType=Dynamic-Link Library\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Language=9\n"), std::string::npos) << out;
    // Another code page finds no string table.
    const std::string unicode =
        Output(bin + "/verinfo '" + file.string() + "' --codepage 1200");
    EXPECT_NE(unicode.find("CompanyName=\n"), std::string::npos) << unicode;
    // A pipe has no version and is never waited on (a writer may never come).
    const auto pipe = root.Path() / "drive_c" / "pipe.dll";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // timeout bounds the run, so a reader that blocks on the pipe fails the test instead of
    // hanging it.
    const std::string none = Output("timeout 20 " + bin + "/verinfo '" + pipe.string() + "'");
    EXPECT_NE(none.find("FileVersion=\n"), std::string::npos) << none;
    // Run without arguments, pe-fixture must exit nonzero.
    EXPECT_NE(std::system((bin + "/pe-fixture 2>/dev/null").c_str()), 0);
    // A translation is two hexadecimal numbers of up to four digits; anything else is refused.
    for (const char* bad : {"0409:1252x", "0409:", "0409:12345", "0409:-1"})
        EXPECT_NE(std::system((bin + "/pe-fixture '" + file.string() + "' --translation " + bad + " 2>/dev/null").c_str()), 0)
            << bad;
}

}  // namespace
