/*
 * Exercises web distribution. A build packs net archives, a local server folder receives them with
 * a file list, and a fresh TestSetup then installs by downloading from that folder. Publish must
 * run before a test's own NetSetup, since the install reads filelist.lst and the archives from the
 * server folder. Tests check that downloaded archives are recorded under the install record, used,
 * and removed at the end, and that failed, cancelled or truncated downloads leave no temporary
 * files. Later tests call Download, ReadArchiveInfo and NetSubdirectory directly to check reuse of
 * recorded copies, file-list matching and the errors for incomplete locations.
 */
#include <gtest/gtest.h>

#include "installer/components/EngineContext.h"
#include "installer/netlocation/FolderNetLocation.h"
#include "installer/registry/RegistryRoutines.h"
#include "platform/core/hostio/HostFault.h"
#include "platform/windows/registry/RegistryStore.h"
#include "testkit/files/TempDir.h"
#include "testkit/installer/RunTestSetup.h"
#include "testkit/installer/services/RecordingAppServices.h"

namespace installer {
namespace {

using namespace installer::testing;

constexpr const char* kServerDir = "E:\\Server\\www.vorel.example\\dist";
// Where the build writes its net archives, under the -s source folder with the same host and
// directory parts.
constexpr const char* kBuildNetDir = "D:\\SETUP\\www.vorel.example\\dist";

// A web distribution: every file comes from the server folder.
TestSetup NetSetup() {
    return TestSetup({"-sD:\\SETUP"}, [](TreeBuilder& b, TestSetup& s) {
        auto& location = b.add<TFolderNetInstallLocation>("NetLoc1").get();
        location.ServerRoot = "E:\\Server";
        location.LoginInformation().Hostname = "www.vorel.example";
        location.LoginInformation().Directory = "dist";
        s.Install().SetNetLocation(&location);
        // SetDistributeType(dtWeb) only succeeds after a NetLocation is set, so these two calls
        // must stay in this order.
        s.Install().SetDistributeType(dtWeb);
        s.File("ProgramFile").SetNet(true);
        s.File("DataFile").SetNet(true);
    });
}

class NetInstall : public ::testing::Test {
protected:
    void SetUp() override { PrepareSources(); }
    // The build (a setup program of its own) packs the net archives; the
    // server gets them and the file list.
    static void Publish() {
        TestSetup setup = NetSetup();
        // Compress writes the archives into kBuildNetDir; each file is then copied to the server
        // folder, where the install looks for it.
        setup.Install().Compress({});
        auto& files = platform::Files();
        files.ForceDirectories(kServerDir);
        for (const auto& entry : files.FindFiles(kBuildNetDir))
            files.CopyFile(std::string(kBuildNetDir) + "\\" + entry.name, std::string(kServerDir) + "\\" + entry.name, false);
        // A four-byte header followed by one record per file; its first byte is set to the number
        // of records appended, 2 here.
        std::string list(4, '\0');
        list[0] = 2;
        list += setup.File("ProgramFile").NetFileRecord();
        list += setup.File("DataFile").NetFileRecord();
        WriteRootFile(std::string(kServerDir) + "\\filelist.lst", list);
    }
    static std::vector<std::string> TempFiles() {
        std::vector<std::string> names;
        for (const auto& e : platform::Files().FindFiles("C:\\WINDOWS\\TEMP")) names.push_back(e.name);
        return names;
    }
    platform::TempRootDir dir;
    platform::ScopedSystemRoot root{dir.Path()};
    RecordingAppServices services;
};

TEST_F(NetInstall, ArchivesAreDownloadedRecordedUsedAndRemovedAtTheEnd) {
    Publish();
    TestSetup setup = NetSetup();
    EXPECT_TRUE(platform::Files().FileExists(std::string(kServerDir) + "\\Install1.1"));
    EXPECT_TRUE(platform::Files().FileExists(std::string(kServerDir) + "\\Directory1.1"));
    std::string recordedDuringRun;
    // Captured during the run because the record is deleted when the install ends; the later
    // checks use the path to show the downloaded file went with it.
    setup.Install().OnAfterInstallObjects = [&](TInstallContainer&, bool) {
        recordedDuringRun =
            RegReadString(4, setup.form.Context().InstallRecordKey + "\\Directory1", "LocalFile", "");
    };
    setup.Install().OwnerFormActivate();

    EXPECT_TRUE(services.Boxes.empty());
    EXPECT_EQ(ReadRootFile("C:\\Program Files\\Vorel\\VOREL.EXE"), kProgramText);
    EXPECT_EQ(ReadRootFile("C:\\Program Files\\Vorel\\Data\\Dados.db"), kDataText);
    EXPECT_EQ(platform::ExtractFileExt(recordedDuringRun), ".1");
    EXPECT_FALSE(platform::Files().FileExists(recordedDuringRun));  // removed with the record
    EXPECT_TRUE(TempFiles().empty());
    const auto& heard = setup.Recorder().Heard;
    EXPECT_NE(std::find(heard.begin(), heard.end(), imDownloadStatus), heard.end());
    // Each archive's download runs up to 100 %: the directory's (several blocks), then the install's.
    const auto& percents = setup.Recorder().DownloadPercents;
    // At least three reports, the first below 100, never decreasing, and at least two at 100: one
    // for each finished archive.
    ASSERT_GE(percents.size(), 3u);
    EXPECT_LT(percents.front(), 100);
    EXPECT_EQ(percents.back(), 100);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_GE(std::count(percents.begin(), percents.end(), 100), 2);
    EXPECT_EQ(heard.back(), imAfterGoodInstall);
    // The install record and its parent keys are gone after a good web install.
    EXPECT_FALSE(platform::Registry().KeyExists(platform::RegRoot::LocalMachine, "SOFTWARE\\Tamsel"));
}

TEST_F(NetInstall, AFailedDownloadLeavesNoPartialArchiveBehind) {
    Publish();
    TestSetup setup = NetSetup();
    // An injected failure on network reads makes the first archive's download fail, so the box
    // names Directory1.1.
    platform::ScopedHostFault dropped(platform::HostCall::NetRead, std::int64_t{9000});
    setup.Install().OwnerFormActivate();

    ASSERT_EQ(services.Boxes.size(), 1u);
    EXPECT_EQ(services.Boxes[0].text,
              "Could not read from file Directory1.1 on the server. Error message Unregistered error code. Server "
              "www.vorel.example. Response from server No server response");
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_EQ(RegReadString(4, setup.form.Context().InstallRecordKey + "\\Directory1", "LocalFile", "<none>"), "<none>");
    EXPECT_TRUE(setup.Directory().LocalArchivePath.empty());
}

TEST_F(NetInstall, ACancelledDownloadIsAUserAbort) {
    Publish();
    TestSetup setup = NetSetup();
    // Setting AbortDownload from the data callback stops the download; the run ends as a bad
    // install with no box.
    setup.Install().OnDataReceived = [&](TComponent&, const std::string&, std::int64_t, std::int64_t, std::int64_t,
                                         const char*) { NetLocations(setup.form.Context()).AbortDownload = true; };
    setup.Install().OwnerFormActivate();
    EXPECT_TRUE(services.Boxes.empty());
    EXPECT_EQ(setup.Recorder().Heard.back(), imAfterBadInstall);
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_FALSE(platform::Registry().KeyExists(platform::RegRoot::LocalMachine, "SOFTWARE\\Tamsel"));
}

TEST_F(NetInstall, ATruncatedFileListIsRefusedWithItsName) {
    Publish();
    const std::string list = ReadRootFile(std::string(kServerDir) + "\\filelist.lst");
    // Two cuts: 3 bytes stops inside the four-byte header, and size-1 leaves the last record one
    // byte short.
    for (std::size_t cut : {std::size_t{3}, list.size() - 1}) {
        WriteRootFile(std::string(kServerDir) + "\\filelist.lst", list.substr(0, cut));
        // Cleared each round so the size check counts only this round's message.
        services.Boxes.clear();
        TestSetup setup = NetSetup();
        setup.Install().OwnerFormActivate();
        ASSERT_EQ(services.Boxes.size(), 1u);
        // rfind at position 0 tests only for a prefix, since the rest of the downloaded list's
        // temporary name is not fixed.
        EXPECT_EQ(services.Boxes[0].text.rfind("Cannot read the remote list of files: C:\\WINDOWS\\TEMP\\bat", 0), 0u)
            << services.Boxes[0].text;
        EXPECT_TRUE(TempFiles().empty());  // the downloaded list is gone again
        EXPECT_FALSE(platform::Files().FileExists("C:\\Program Files\\Vorel\\VOREL.EXE"));
    }
}

TEST_F(NetInstall, AComponentNameCutInTheFileListStillFindsItsFile) {
    Publish();
    TestSetup setup = NetSetup();
    auto& longNamed = setup.form.Create<TInstallFile>();
    // A 40-character name, longer than any other name in the list.
    longNamed.SetName(std::string(40, 'L'));
    longNamed.SetNetInfo(4321, 37000.5, "2.0.0.1");
    std::string list = ReadRootFile(std::string(kServerDir) + "\\filelist.lst");
    // The count byte goes to 3 to cover the record appended next.
    list[0] = 3;
    list += longNamed.NetFileRecord();
    WriteRootFile(std::string(kServerDir) + "\\filelist.lst", list);
    // Zeroed after the record is written, so the checks below only pass if ReadArchiveInfo
    // restores the values from the list.
    longNamed.SetNetInfo(0, 0, "");
    setup.form.Context().InstallRecordKey = setup.Install().FindInstallRecord(true);
    setup.Install().ReadArchiveInfo();
    EXPECT_EQ(longNamed.UnpackedSize(), 4321);
    EXPECT_EQ(longNamed.FileDateTime(), 37000.5);
    EXPECT_EQ(longNamed.Version(), "2.0.0.1");
    EXPECT_EQ(setup.File("ProgramFile").UnpackedSize(), static_cast<std::int64_t>(std::string(kProgramText).size()));
}

TEST_F(NetInstall, ARecordedCopyThatStillExistsIsNotFetchedAgain) {
    Publish();
    TestSetup setup = NetSetup();
    TInstallDirectory& directory = setup.Directory();
    setup.form.Context().InstallRecordKey = setup.Install().FindInstallRecord(true);
    WriteRootFile("C:\\WINDOWS\\TEMP\\kept.1", "archive");
    // Recording an existing local copy makes Download take that path over without the location
    // opening a connection.
    directory.RecordLocalFile("C:\\WINDOWS\\TEMP\\kept.1");
    auto& location = setup.Get<TFolderNetInstallLocation>("NetLoc1");
    directory.Download();
    EXPECT_EQ(directory.LocalArchivePath, "C:\\WINDOWS\\TEMP\\kept.1");
    EXPECT_EQ(location.Connections(), 0);
    EXPECT_TRUE(directory.IsArchiveAvailable());
    EXPECT_EQ(directory.GetLocalArchivePath(), "C:\\WINDOWS\\TEMP\\kept.1");
}

TEST_F(NetInstall, IncompleteLoginsAndMissingLocationsAreNamed) {
    TestSetup setup = NetSetup();
    auto& location = setup.Get<TFolderNetInstallLocation>("NetLoc1");
    // An empty hostname makes the install's login information incomplete.
    location.LoginInformation().Hostname = "";
    // Returns the exception text, or (no error) when nothing throws, so each check compares a
    // single string.
    auto errorOf = [](auto fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string("(no error)");
    };
    EXPECT_EQ(errorOf([&] { setup.Directory().Download(); }),
              "Directory1 could not install itself because the LoginInformation property of the TInstall component "
              "has not been properly filled in");
    // Given its own location, the directory reports that location's properties instead of the
    // install's login information.
    setup.Directory().SetNetLocation(&location);
    EXPECT_EQ(errorOf([&] { setup.Directory().Download(); }),
              "Directory1 could not install itself because the TNetLocation component's properties, in the "
              "NetLocation property, have not been filled in");
    setup.Directory().SetNetLocation(nullptr);
    setup.Install().SetNetLocation(nullptr);
    // Clearing NetLocation drops the distribute type back to traditional.
    EXPECT_EQ(setup.Install().DistributeType(), dtTraditional);
    EXPECT_EQ(errorOf([&] { setup.Directory().Download(); }), "Could not find a net install location for Directory1");
    EXPECT_EQ(errorOf([&] { setup.Directory().NetSubdirectory(); }), "Could not find a net install location for Directory1");
    EXPECT_EQ(errorOf([&] { setup.Install().SetDistributeType(dtWeb); }), "DistributeType can only be set at design-time");
}

}  // namespace
}  // namespace installer
