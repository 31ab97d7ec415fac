/*
 * Tests the build of distributables and the install from them, over a system root kept in a
 * temporary folder. The Distribution fixture lays out the library folder with its marker file and
 * loader, the LibraryPath registry value naming that folder, a presetup file and a BUILD.INF
 * naming C:\Dist. BuildSetup starts a setup with -b, which builds into that folder and ends the
 * program. Tests then read setup.exe, setup.1, files.1 and filelist.lst byte by byte, or start a
 * second setup with -e that installs from the built self-extractor, locally or through local HTTP
 * and FTP servers. Diskettes builds once in SetUp and then transfers the result with -f to a
 * configured drive a:.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "installer/components/EngineContext.h"
#include "installer/distribution/SelfExtractor.h"
#include "installer/netlocation/FolderNetLocation.h"
#include "installer/netlocation/NetInstallLocation.h"
#include "testkit/installer/DisketteDrive.h"
#include "platform/core/inifile/IniFile.h"
#include "platform/windows/registry/RegistryStore.h"
#include "testkit/files/TempDir.h"
#include "testkit/installer/RunTestSetup.h"
#include "testkit/installer/services/RecordingAppServices.h"
#include "testkit/servers/LocalServers.h"

namespace installer {
namespace {

using namespace installer::testing;

// SetUp stores this folder as LibraryPath in the registry; the build looks here for the loader and
// for the marker file.
constexpr const char* kLibraryDir = "C:\\Tamsel";
// The build directory: SetUp writes it as the first line of D:\SETUP\BUILD.INF, so every -b build
// writes setup.exe, setup.1 and files.1 here.
constexpr const char* kDist = "C:\\Dist";
// The one presetup file BuildSetup sets; the build packs it into setup.1 after the setup program.
constexpr const char* kPresetup = "C:\\Build\\bde\\IDAPINST.DLL";
// The loader bytes SetUp writes into the library folder; a built setup.exe must start with exactly
// these bytes.
const std::string kLoader = "\x7f" "ELF stand-in loader " + std::string(900, 'L');

// Encodes v as four little-endian bytes, the form the self-extractor trailer uses for its offsets;
// 258 gives 02 01 00 00.
std::string Int32(std::int32_t v) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    return out;
}

// Reads four little-endian bytes starting at at, the inverse of Int32, so 02 01 00 00 gives 258;
// the caller keeps at + 4 within bytes.
std::int32_t Int32At(const std::string& bytes, std::size_t at) {
    std::uint32_t u = 0;
    for (std::size_t i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return static_cast<std::int32_t>(u);
}

// Lists an archive's member names in header order; offset is where the archive starts within the
// file.
std::vector<std::string> MemberNames(const std::string& archive, std::int32_t offset = 0) {
    TTmslCompress compressor;
    compressor.SetCompressedFile(archive);
    compressor.Offset = offset;
    std::vector<std::string> names;
    for (int i = 0; i < compressor.Count(); ++i) names.push_back(compressor.Headers().FileHeaders(i).FileName);
    return names;
}

class Distribution : public ::testing::Test {
protected:
    // Lays out what a -b build checks: the marker file and the loader in the library folder, the
    // LibraryPath value naming that folder, the presetup file and BUILD.INF.
    void SetUp() override {
        PrepareSources();
        // The marker file is empty; deleting it makes the build report the library folder as
        // invalid.
        WriteRootFile(std::string(kLibraryDir) + "\\T32V40.TXT", "");
        WriteRootFile(std::string(kLibraryDir) + "\\TamselLoadProgram.exe", kLoader);
        const std::string key = "Software\\Tamsel\\Installer";
        ASSERT_TRUE(platform::Registry().CreateKey(platform::RegRoot::CurrentUser, key));
        ASSERT_TRUE(platform::Registry().WriteString(platform::RegRoot::CurrentUser, key, "LibraryPath", kLibraryDir));
        WriteRootFile(kPresetup, "presetup library");
        // Written on Windows: the line end is CR LF.
        WriteRootFile("D:\\SETUP\\BUILD.INF", std::string(kDist) + "\r\nignored\r\n");
    }
    // Builds through the command line, where -b makes Loaded build from BUILD.INF; extra runs
    // after the presetup list is set, so a test can add a net location or change files.
    static TestSetup BuildSetup(const std::function<void(TreeBuilder&, TestSetup&)>& extra = {}) {
        return TestSetup({"-b"}, [extra](TreeBuilder& b, TestSetup& s) {
            s.Install().SetPresetupFiles({kPresetup});
            if (extra) extra(b, s);
        });
    }
    // Collects the texts of the message boxes shown so far, for use in failure messages.
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : services.Boxes) texts.push_back(box.text);
        return texts;
    }
    // Declared before root, so the temporary folder exists before the system root is placed in it
    // and outlives it.
    platform::TempRootDir dir;
    platform::ScopedSystemRoot root{dir.Path()};
    RecordingAppServices services;
};

TEST_F(Distribution, TheBuildMakesTheSelfExtractorWithAByteExactTrailerAndItInstalls) {
    {
        TestSetup build = BuildSetup();
        // The streamed text is evaluated only when the expectation fails, so front() is reached
        // only when a box was shown.
        EXPECT_TRUE(services.Boxes.empty()) << BoxTexts().front();
        // A -b build ends the program once the distributables are written.
        EXPECT_TRUE(services.Terminated());
    }
    const std::string dist = kDist;
    const std::string setup1 = ReadRootFile(dist + "\\setup.1");
    const std::string files1 = ReadRootFile(dist + "\\files.1");
    const std::string exe = ReadRootFile(dist + "\\setup.exe");
    // setup.1: the setup program first, then the presetup files.
    EXPECT_EQ(MemberNames(dist + "\\setup.1"), (std::vector<std::string>{kSetupExe, kPresetup}));
    EXPECT_EQ(MemberNames(dist + "\\files.1"),
              (std::vector<std::string>{std::string(kSourceDir) + "\\Dados.db", std::string(kSourceDir) + "\\VOREL.EXE"}));

    const auto loaderSize = static_cast<std::int32_t>(kLoader.size());
    const auto setupSize = static_cast<std::int32_t>(setup1.size());
    const auto filesSize = static_cast<std::int32_t>(files1.size());
    // The trailer is 56 bytes: this 15-byte tag, a zero byte, four offsets and 24 zero bytes.
    std::string trailer = "\x0e" "SELFEXTRACTING";
    trailer += '\0';
    // The offsets are inclusive start and end positions in setup.exe: a 1000-byte loader, a
    // 200-byte setup.1 and a 300-byte files.1 give 1000, 1199, 1200 and 1499.
    trailer += Int32(loaderSize) + Int32(loaderSize + setupSize - 1) + Int32(loaderSize + setupSize) +
               Int32(loaderSize + setupSize + filesSize - 1) + std::string(24, '\0');
    EXPECT_EQ(exe, kLoader + setup1 + files1 + trailer);

    // The self-extractor's start: the setup with -e finds files.1 inside setup.exe.
    TestSetup setup({"-sC:\\Dist", "-esetup.exe", "-c"});
    // OwnerFormActivate starts Process; -e makes it read the files offset from setup.exe's
    // trailer, and -c lets Cleanup write its batch.
    setup.Install().OwnerFormActivate();
    EXPECT_EQ(ReadRootFile("C:\\Program Files\\Vorel\\VOREL.EXE"), kProgramText);
    EXPECT_EQ(ReadRootFile("C:\\Program Files\\Vorel\\Data\\Dados.db"), kDataText);
    // The last broadcast of a finished run is imAfterGoodInstall, sent by NotifyGoodInstall.
    EXPECT_EQ(setup.Recorder().Heard.back(), imAfterGoodInstall);
}

TEST_F(Distribution, AWebBuildListsItsNetFilesAndEmbedsNoMainArchive) {
    {
        TestSetup build = BuildSetup([](TreeBuilder& b, TestSetup& s) {
            auto& location = b.add<TFolderNetInstallLocation>("NetLoc1").get();
            location.LoginInformation().Hostname = "www.vorel.example";
            location.LoginInformation().Directory = "dist";
            s.Install().SetNetLocation(&location);
            s.Install().SetDistributeType(dtWeb);
            // A name that takes the whole field but its terminator.
            s.File("DataFile").SetName("DataFile" + std::string(31, 'X'));
        });
        EXPECT_TRUE(services.Boxes.empty()) << BoxTexts().front();
        const std::string list = ReadRootFile("C:\\Dist\\www.vorel.example\\dist\\filelist.lst");
        // filelist.lst is a 4-byte count followed by one 72-byte record per net file; in a web
        // build both files are net files, so 4 + 144 bytes.
        ASSERT_EQ(list.size(), 4u + 2 * 72);
        EXPECT_EQ(Int32At(list, 0), 2);
        // Each record starts with the file's size, then holds its date as an 8-byte double at
        // record offset 4 and its name at offset 12.
        EXPECT_EQ(Int32At(list, 4), static_cast<std::int32_t>(std::strlen(kProgramText)));
        double date = 0;
        std::memcpy(&date, list.data() + 8, 8);
        EXPECT_DOUBLE_EQ(date, *platform::Files().FileDateTime(std::string(kSourceDir) + "\\VOREL.EXE"));
        // The name field is 40 bytes, zero-filled after the name: the 11 characters of ProgramFile
        // and then 29 zeros.
        EXPECT_EQ(list.substr(16, 40), "ProgramFile" + std::string(29, '\0'));
        // The second record starts at 4 + 72 = 76, so its name starts at 88.
        EXPECT_EQ(Int32At(list, 76), static_cast<std::int32_t>(kDataText.size()));
        // A 39-character name fills the field up to its last byte, which stays zero.
        EXPECT_EQ(list.substr(88, 40), "DataFile" + std::string(31, 'X') + '\0');
        // The archives go to a folder under the build directory named from the location's host and
        // directory.
        EXPECT_TRUE(platform::Files().FileExists("C:\\Dist\\www.vorel.example\\dist\\Install1.1"));
        EXPECT_TRUE(platform::Files().FileExists("C:\\Dist\\www.vorel.example\\dist\\Directory1.1"));
    }
    // Every file went to the net: files.1 was not made, and the trailer says so.
    EXPECT_FALSE(platform::Files().FileExists("C:\\Dist\\files.1"));
    const std::string exe = ReadRootFile("C:\\Dist\\setup.exe");
    const std::string setup1 = ReadRootFile("C:\\Dist\\setup.1");
    // Without files.1, setup.exe is the loader, then setup.1, then the 56-byte trailer.
    ASSERT_EQ(exe.size(), kLoader.size() + setup1.size() + 56);
    // The last 40 bytes are the two setup offsets followed by zeros: eight for the files offsets
    // and the 24 every trailer ends with.
    EXPECT_EQ(exe.substr(exe.size() - 40), Int32(static_cast<std::int32_t>(kLoader.size())) +
                                               Int32(static_cast<std::int32_t>(kLoader.size() + setup1.size() - 1)) +
                                               std::string(32, '\0'));
}

TEST_F(Distribution, ATraditionalNetBuildKeepsEachFilesOwnNetSetting) {
    {
        TestSetup build = BuildSetup([](TreeBuilder& b, TestSetup& s) {
            auto& location = b.add<TFolderNetInstallLocation>("NetLoc1").get();
            location.LoginInformation().Hostname = "www.vorel.example";
            location.LoginInformation().Directory = "dist";
            s.Install().SetNetLocation(&location);
            s.Install().SetDistributeType(dtTraditionalNet);
            // In a traditional net build only files marked net go to the net location; the data
            // file stays in files.1.
            s.File("ProgramFile").SetNet(true);
        });
        EXPECT_TRUE(services.Boxes.empty()) << BoxTexts().front();
    }
    const std::string list = ReadRootFile("C:\\Dist\\www.vorel.example\\dist\\filelist.lst");
    // One record, for the one net file.
    ASSERT_EQ(list.size(), 4u + 72);
    EXPECT_EQ(list.substr(16, 12), "ProgramFile" + std::string(1, '\0'));
    EXPECT_EQ(MemberNames("C:\\Dist\\files.1"), (std::vector<std::string>{std::string(kSourceDir) + "\\Dados.db"}));
}

TEST_F(Distribution, AWebDistributionInstallsFromLocalHttpAndFtpServers) {
    auto web = [](int port, TInternetProtocol protocol) {
        return [port, protocol](TreeBuilder& b, TestSetup& s) {
            auto& location = b.add<TNetInstallLocation>("NetLoc1").get();
            location.LoginInformation().Hostname = "127.0.0.1";
            location.LoginInformation().Directory = "dist";
            location.LoginInformation().Protocol = protocol;
            location.Port = port;
            s.Install().SetNetLocation(&location);
            s.Install().SetDistributeType(dtWeb);
        };
    };
    { TestSetup build = BuildSetup(web(0, ipHTTP)); }
    ASSERT_TRUE(services.Boxes.empty()) << BoxTexts().front();
    // The build's net folder, named after the host and the directory, is what the servers publish.
    const std::string published = platform::Files().HostPath("C:\\Dist\\127.0.0.1").string();
    platform::TempRootDir logs;
    platform::testing::LocalServer http = platform::testing::HttpFileServer(published, logs.Path() / "http.log");
    platform::testing::LocalServer ftp = platform::testing::FtpFileServer(published, logs.Path() / "ftp.log");
    ASSERT_TRUE(http.Running() && ftp.Running());
    // Installs twice from the same build, once over HTTP and once over FTP; the installed files
    // are deleted after each pass, so the FTP pass cannot succeed on what the HTTP pass left.
    for (auto [port, protocol] : {std::pair{http.Port(), ipHTTP}, std::pair{ftp.Port(), ipFTP}}) {
        TestSetup setup({"-sC:\\Dist", "-esetup.exe"}, web(port, protocol));
        setup.Install().OwnerFormActivate();
        EXPECT_TRUE(services.Boxes.empty()) << BoxTexts().front();
        EXPECT_EQ(ReadRootFile("C:\\Program Files\\Vorel\\VOREL.EXE"), kProgramText) << protocol;
        EXPECT_EQ(ReadRootFile("C:\\Program Files\\Vorel\\Data\\Dados.db"), kDataText) << protocol;
        EXPECT_EQ(setup.Recorder().Heard.back(), imAfterGoodInstall);
        platform::Files().DeleteFile("C:\\Program Files\\Vorel\\VOREL.EXE");
        platform::Files().DeleteFile("C:\\Program Files\\Vorel\\Data\\Dados.db");
    }
    EXPECT_EQ(http.Logged("request from port").size(), 3u);  // filelist.lst and two archives
}

TEST_F(Distribution, WhatStopsABuildIsShownAndEndsTheProgram) {
    // Clears the boxes, runs a build with extra and returns the single box's text, or a marker
    // when zero or several boxes were shown, so the comparisons below fail readably.
    auto boxAfterBuild = [&](const std::function<void(TreeBuilder&, TestSetup&)>& extra) {
        services.Boxes.clear();
        TestSetup build = BuildSetup(extra);
        EXPECT_TRUE(services.Terminated());
        return services.Boxes.size() == 1 ? services.Boxes[0].text : std::string("<no single box>");
    };
    EXPECT_EQ(boxAfterBuild([](TreeBuilder&, TestSetup& s) { s.Install().SetUseLoadingProgram(false); }),
              "Cannot build a stand alone executable if the UseLoadingProgram property of the TInstall is set to "
              "False");
    // From here each step breaks one more precondition and leaves the earlier ones broken, so each
    // expected message shows that its check runs before the checks already failing.
    platform::Files().DeleteFile("C:\\Tamsel\\TamselLoadProgram.exe");
    EXPECT_EQ(boxAfterBuild({}), "The loader program C:\\Tamsel\\TamselLoadProgram.exe was not found");
    platform::Files().DeleteFile("C:\\Tamsel\\T32V40.TXT");
    EXPECT_EQ(boxAfterBuild({}),
              "The HKEY_LOCAL_MACHINE | \\Software\\Tamsel\\Installer key in the registry is either "
              "missing or points to an invalid Tamsel directory");
    // An empty BUILD.INF has no line naming the build directory.
    WriteRootFile("D:\\SETUP\\BUILD.INF", "");
    EXPECT_EQ(boxAfterBuild({}), "Must be 1 line in BUILD.INF. This line should specify the build directory");
    platform::Files().DeleteFile("D:\\SETUP\\BUILD.INF");
    EXPECT_EQ(boxAfterBuild({}),
              "Need to have a BUILD.INF file in this directory with the first line specifying the build directory");
    // None of the failed builds leaves a setup.exe in the build directory.
    EXPECT_FALSE(platform::Files().FileExists("C:\\Dist\\setup.exe"));
}

TEST_F(Distribution, WithoutTheLoadingProgramTheSetupItselfIsCopiedAndNoSetup1Made) {
    // Without -b nothing is built on Loaded; BuildDistributables is called directly, writing into
    // C:\Plain.
    TestSetup setup({"-sD:\\SETUP"}, [](TreeBuilder&, TestSetup& s) { s.Install().SetUseLoadingProgram(false); });
    setup.Install().BuildDistributables(kSetupExe, "C:\\Plain", false);
    // Without the loading program, the setup program itself is copied as SETUP.EXE.
    EXPECT_EQ(ReadRootFile("C:\\Plain\\SETUP.EXE"), ReadRootFile(kSetupExe));
    EXPECT_FALSE(platform::Files().FileExists("C:\\Plain\\setup.1"));
    EXPECT_EQ(MemberNames("C:\\Plain\\files.1").size(), 2u);
    // The install's own archive settings are back as they were.
    EXPECT_EQ(setup.Install().ArchiveFile(), "");
    // The archive path falls back to the source directory given with -s, plus files.1.
    EXPECT_EQ(setup.Install().GetArchiveFilePath(), "D:\\SETUP\\files.1");
}

TEST_F(Distribution, ABuildForgetsThePackMarksOfAnEarlierOne) {
    TestSetup setup;
    setup.File("DataFile").MarkDistributionNetFile(true);
    // Compress with coForceNetFilesLocal leaves no file with the net mark set before it.
    setup.Install().Compress({coForceNetFilesLocal});
    EXPECT_FALSE(setup.File("DataFile").IsDistributionNetFile());
}

TEST_F(Distribution, PresetupFilesAreAddedOnceByName) {
    TestSetup setup;
    TInstall& install = setup.Install();
    // With true, a file is added only when no listed file has the same name, case ignored and
    // folder aside, so the second IDAPINST.DLL is dropped and the first path kept; with false, a
    // name is added every time.
    install.AddPresetupFile("C:\\BDE\\idapinst.dll", true);
    install.AddPresetupFile("D:\\Other\\IDAPINST.DLL", true);
    install.AddPresetupFile("C:\\BDE\\readme.txt", false);
    install.AddPresetupFile("C:\\BDE\\readme.txt", false);
    EXPECT_EQ(install.PresetupFiles(),
              (std::vector<std::string>{"C:\\BDE\\idapinst.dll", "C:\\BDE\\readme.txt", "C:\\BDE\\readme.txt"}));
}

class Diskettes : public Distribution {
protected:
    // Builds once, then gives drive A a capacity in platform.ini and creates its root before the
    // drive is made, so each test starts from a built C:\Dist.
    void SetUp() override {
        Distribution::SetUp();
        { TestSetup build = BuildSetup(); }
        platform::IniFile(dir.Path() / "platform.ini").WriteString("Drives", "A", "120000");
        platform::Files().ForceDirectories("A:\\");
        diskettes.emplace();
    }
    // The drive is released before the fixture's system root and folder go.
    void TearDown() override { diskettes.reset(); }
    // Optional, so the drive can be made after SetUp's build and made again for each case with a
    // new capacity.
    std::optional<DisketteDrive> diskettes;
};

TEST_F(Diskettes, TheSelfExtractorSpansOntoDiskettesAndExtractsAgainByteForByte) {
    DisketteDrive& drive = *diskettes;
    { TestSetup setup({"-sC:\\Dist", "-esetup.exe", "-f"}); }
    drive.Eject();  // the last disk asked for (the first, for its headers) goes on the shelf too
    std::vector<std::string> prompts;
    for (const auto& box : drive.Boxes) prompts.push_back(box.text);
    // At a capacity of 120000, files.1 spans three diskettes, so the transfer asks for disks 2 and
    // 3 in turn and then for disk 1 again.
    EXPECT_EQ(prompts, (std::vector<std::string>{"Please insert disk 2", "Please insert disk 3", "Please insert disk 1"}));
    EXPECT_TRUE(drive.Terminated());

    // Disk 1 starts with the loader and setup.1, exactly as the executable does.
    const std::string exe = ReadRootFile("C:\\Dist\\setup.exe");
    const SelfExtractorTrailer trailer = ReadSelfExtractorTrailer("C:\\Dist\\setup.exe");
    const std::string disk1 = DisketteDrive::Shelf(1);
    EXPECT_EQ(ReadRootFile(disk1 + "\\setup.exe") + ReadRootFile(disk1 + "\\setup.1"),
              exe.substr(0, static_cast<std::size_t>(trailer.FilesStart)));
    // The third diskette holds the archive's third part as files.3.
    EXPECT_TRUE(platform::Files().FileExists(DisketteDrive::Shelf(3) + "\\files.3"));

    TTmslCompress compressor;
    compressor.SetCompressedFile(disk1 + "\\files.1");
    // Each disk number the archive asks for is pointed at that diskette's shelf folder, so
    // extraction reads across all three.
    compressor.OnNewDisk = [](TTmslCompress&, int disk, std::string& path) { path = DisketteDrive::Shelf(disk); };
    compressor.ExtractDirectory = "C:\\Out";
    compressor.SetFilesToProcess({std::string(kSourceDir) + "\\VOREL.EXE", std::string(kSourceDir) + "\\Dados.db"});
    compressor.Extract();
    EXPECT_EQ(ReadRootFile("C:\\Out\\VOREL.EXE"), kProgramText);
    EXPECT_EQ(ReadRootFile("C:\\Out\\Dados.db"), kDataText);
}

TEST_F(Diskettes, CancelAtTheDiskPromptEndsTheTransferWithItsMessage) {
    DisketteDrive& drive = *diskettes;
    drive.Answers = {platform::mrCancel};
    TestSetup setup({"-sC:\\Dist", "-esetup.exe", "-f"});
    ASSERT_EQ(drive.Boxes.size(), 2u);
    EXPECT_EQ(drive.Boxes[0].text, "Please insert disk 2");
    EXPECT_EQ(drive.Boxes[1].text, "Aborted by user");
    EXPECT_TRUE(drive.Terminated());
    // The cancel also removes the global compressor's new-disk handler, and leaves no busy state
    // open.
    EXPECT_FALSE(setup.form.Context().GlobalCompressor->OnNewDisk);
    EXPECT_EQ(drive.BusyDepth, 0);
}

// A drive that is not there, a diskette too small for the loader and one
// with no room for the archive's headers after setup.1 are each named as
// what they are, leave no truncated or empty file and clear the status.
TEST_F(Diskettes, AMissingDriveOrAFullDisketteIsReportedAndTheStatusCleared) {
    const SelfExtractorTrailer trailer = ReadSelfExtractorTrailer("C:\\Dist\\setup.exe");
    struct Case {
        const char* capacity;  // empty: no drive a:
        std::string message;
        const char* absent;
    };
    // Room for the loader and setup.1, which end at SetupEnd, plus 100 bytes: with SetupEnd 1199
    // the capacity is 1300.
    const std::string noHeaders = std::to_string(trailer.SetupEnd + 1 + 100);
    for (const Case& c : {Case{"", "The drive a: is missing", "A:\\setup.exe"},
                          Case{"500", "Cannot create setup.exe on the A drive. Probably not enough room", "A:\\setup.exe"},
                          Case{noHeaders.c_str(), "The disk is full", "A:\\files.1"}}) {
        SCOPED_TRACE(c.message);
        // The old drive and its folder go first; only a case with a capacity recreates A:\, so the
        // first case runs with no drive a:.
        diskettes.reset();
        std::filesystem::remove_all(dir.Path() / "drive_a");
        if (*c.capacity) {
            platform::IniFile(dir.Path() / "platform.ini").WriteString("Drives", "A", c.capacity);
            platform::Files().ForceDirectories("A:\\");
        }
        diskettes.emplace();
        DisketteDrive& drive = *diskettes;
        TestSetup setup({"-sC:\\Dist", "-esetup.exe", "-f"});
        ASSERT_EQ(drive.Boxes.size(), 1u);
        EXPECT_EQ(drive.Boxes[0].text, c.message);
        EXPECT_FALSE(platform::Files().FileExists(c.absent));  // no truncated program, no empty archive
        const auto& heard = setup.Recorder().Heard;
        const auto pushes = std::count(heard.begin(), heard.end(), imPushStatus);
        // A transfer that reaches a drive pushes one status and pops it again; a missing drive
        // fails before any status is shown.
        EXPECT_EQ(pushes, *c.capacity ? 1 : 0);
        EXPECT_EQ(std::count(heard.begin(), heard.end(), imPopStatus), pushes);
    }
}

TEST_F(Diskettes, ADistributionWithoutFiles1PutsOnlyTheLoaderAndSetupOnDisk1) {
    DisketteDrive& drive = *diskettes;
    // setup.exe is replaced by the bare loader, and CreateSelfExtractor appends setup.1 and
    // none.1, which this test never writes.
    WriteRootFile("C:\\Dist\\setup.exe", kLoader);
    CreateSelfExtractor("C:\\Dist\\setup.exe", "C:\\Dist\\setup.1", "C:\\Dist\\none.1");
    { TestSetup setup({"-sC:\\Dist", "-esetup.exe", "-f"}); }
    EXPECT_TRUE(drive.Boxes.empty());
    EXPECT_TRUE(drive.Terminated());
    EXPECT_EQ(ReadRootFile("A:\\setup.exe"), kLoader);
    EXPECT_EQ(ReadRootFile("A:\\setup.1"), ReadRootFile("C:\\Dist\\setup.1"));
    EXPECT_FALSE(platform::Files().FileExists("A:\\files.1"));
}

}  // namespace
}  // namespace installer
