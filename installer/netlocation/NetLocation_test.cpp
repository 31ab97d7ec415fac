#include <gtest/gtest.h>

#include "installer/base/services/AppServices.h"
#include "installer/components/EngineContext.h"
#include "installer/netlocation/FolderNetLocation.h"
#include "platform/windows/sysroot/SystemRoot.h"
#include "platform/windows/sysroot/WinPath.h"
#include "testkit/files/SysrootFiles.h"
#include "testkit/files/TempDir.h"
#include "testkit/installer/services/RecordingAppServices.h"
#include "testkit/support/ErrorOf.h"

namespace installer {
namespace {

using platform::testing::ErrorOf;

const auto Write = platform::testing::WriteTestFile;

const auto Read = platform::testing::ReadTestFile;

// Builds a folder location's error text; only the message and the host vary.
std::string Composed(const std::string& text, const std::string& host) {
    return text + ". Error message Unregistered error code. Server " + host + ". Response from server No server response";
}

class NetLocation : public ::testing::Test {
protected:
    // The constructor runs after the members are built, so location already exists. The host
    // folder is ServerRoot plus the host, and the directory below it is created so downloads can
    // find files there.
    NetLocation() {
        location.SetName("NetLoc1");
        location.ServerRoot = "E:\\Server";
        location.LoginInformation().Hostname = "www.vorel.example";
        location.LoginInformation().Directory = "dist\\v1";
        platform::Files().ForceDirectories("E:\\Server\\www.vorel.example\\dist\\v1");
        platform::Files().ForceDirectories("C:\\Temp");
    }
    platform::TempRootDir dir;
    platform::ScopedSystemRoot root{dir.Path()};
    RecordingAppServices services;
    TComponentOwner form;
    // Declared after form, which creates and owns the location and so must exist first.
    TFolderNetInstallLocation& location = form.Create<TFolderNetInstallLocation>();
};

// IsComplete is false for a default login and for a blank hostname. A named, non-anonymous user is
// enough even while the hostname is still blank.
TEST(LoginInformation, CompletenessAndServerPaths) {
    TCustomLoginInformation login;
    EXPECT_FALSE(login.IsComplete());
    login.Hostname = "  ";
    EXPECT_FALSE(login.IsComplete());
    login.Anonymous = false;
    login.Username = "tech";
    EXPECT_TRUE(login.IsComplete());  // only a user name
    login.Anonymous = true;
    login.Hostname = "host";
    EXPECT_TRUE(login.IsComplete());
    // ServerPath turns backslashes into slashes and turns a blank path into the root /.
    EXPECT_EQ(ServerPath("sub\\dir"), "sub/dir");
    EXPECT_EQ(ServerPath(" "), "/");
    TCustomLoginInformation copy;
    // Assign copies the login data but not the binding to a location, so the copy's Location() is
    // null.
    copy.Assign(login);
    EXPECT_EQ(copy.Username, "tech");
    EXPECT_EQ(copy.Location(), nullptr);
}

TEST_F(NetLocation, AFileComesInBlocksWithEventsAndTheCallerFindsItLocally) {
    // 20,000 bytes in 8,192-byte blocks arrive as 8,192, 8,192 and 3,616, with running totals of
    // 8,192, 16,384 and 20,000.
    const std::string content(20000, 'x');
    Write("E:\\Server\\www.vorel.example\\dist\\v1\\Install1.1", content);
    std::vector<std::string> events;
    location.OnBeforeConnect = [&](TCustomNetInstallLocation&) { events.push_back("connect"); };
    location.OnBeforeDownload = [&](TCustomNetInstallLocation&) { events.push_back("download"); };
    location.OnAfterDownload = [&](TCustomNetInstallLocation&, bool aborted) {
        events.push_back(aborted ? "aborted" : "done");
    };
    location.OnDataReceived = [&](TComponent&, const std::string& name, std::int64_t bytes, std::int64_t total,
                                  std::int64_t size, const char*) {
        // Records the bytes of this block, the running total and the file's size.
        events.push_back(name + " " + std::to_string(bytes) + " " + std::to_string(total) + "/" + std::to_string(size));
    };
    location.GetFile("Install1.1", "C:\\Temp\\local.1");
    location.GetFile("Install1.1", "C:\\Temp\\again.1");
    EXPECT_EQ(Read("C:\\Temp\\local.1"), content);
    const std::vector<std::string> once = {"download", "Install1.1 8192 8192/20000", "Install1.1 8192 16384/20000",
                                           "Install1.1 3616 20000/20000", "done"};
    // "connect" appears once, before the first download; the second GetFile repeats only the
    // download part.
    std::vector<std::string> expected = {"connect"};
    expected.insert(expected.end(), once.begin(), once.end());
    expected.insert(expected.end(), once.begin(), once.end());  // the connection is kept
    EXPECT_EQ(events, expected);
    EXPECT_EQ(location.Connections(), 1);
    // GetFile makes the location the context's Current one.
    EXPECT_EQ(NetLocations(form.Context()).Current, &location);
}

TEST_F(NetLocation, MissingAndEmptyFilesAndAnUnknownHost) {
    // A web server answers a missing file with its error page.
    EXPECT_EQ(ErrorOf([&] { location.GetFile("Missing.1", "C:\\Temp\\m.1"); }),
              Composed("Could not find the file Missing.1 on the server", "www.vorel.example"));
    // An empty file is refused like a missing one, yet the local copy has already been created.
    Write("E:\\Server\\www.vorel.example\\dist\\v1\\Empty.1", "");
    EXPECT_EQ(ErrorOf([&] { location.GetFile("Empty.1", "C:\\Temp\\e.1"); }),
              Composed("Could not find the file Empty.1 on the server", "www.vorel.example"));
    EXPECT_TRUE(platform::Files().FileExists("C:\\Temp\\e.1"));

    // A second location in the same form reads the same folders over FTP, where a missing file
    // fails at opening it instead.
    auto& ftp = form.Create<TFolderNetInstallLocation>();
    ftp.ServerRoot = "E:\\Server";
    ftp.LoginInformation().Hostname = "www.vorel.example";
    ftp.LoginInformation().Protocol = ipFTP;
    ftp.LoginInformation().Directory = "dist\\v1";
    EXPECT_EQ(ErrorOf([&] { ftp.GetFile("Missing.1", "C:\\Temp\\m.1"); }),
              Composed("Cannot open file Missing.1 on server", "www.vorel.example"));
    // A directory with no folder fails before any file is looked for.
    ftp.LoginInformation().Directory = "nowhere";
    EXPECT_EQ(ErrorOf([&] { ftp.GetFile("Missing.1", "C:\\Temp\\m.1"); }),
              Composed("Cannot set directory on server to nowhere", "www.vorel.example"));

    // No folder exists for this host below E:\Server, so connecting fails, and the error is
    // ERROR_INTERNET_CANNOT_CONNECT rather than the unregistered code.
    auto& unknown = form.Create<TFolderNetInstallLocation>();
    unknown.ServerRoot = "E:\\Server";
    unknown.LoginInformation().Hostname = "ftp.nowhere.example";
    EXPECT_EQ(ErrorOf([&] { unknown.GetFile("X.1", "C:\\Temp\\x.1"); }),
              "Cannot connect to host ftp.nowhere.example. Error message ERROR_INTERNET_CANNOT_CONNECT. Server "
              "ftp.nowhere.example. Response from server No server response");
}

TEST_F(NetLocation, AnAbortStopsAtOnceAndIsNoError) {
    // 30,000 bytes come in blocks of 8,192. The total first passes 10,000 at 16,384, in the second
    // event, and the flag is raised there.
    Write("E:\\Server\\www.vorel.example\\dist\\v1\\Big.1", std::string(30000, 'b'));
    bool aborted = false;
    location.OnDataReceived = [&](TComponent&, const std::string&, std::int64_t, std::int64_t total, std::int64_t,
                                  const char*) {
        if (total > 10000) NetLocations(form.Context()).AbortDownload = true;
    };
    location.OnAfterDownload = [&](TCustomNetInstallLocation&, bool a) { aborted = a; };
    location.GetFile("Big.1", "C:\\Temp\\big.1");
    EXPECT_TRUE(aborted);
    // No part of the file stays to pass for an archive.
    EXPECT_FALSE(platform::Files().FileExists("C:\\Temp\\big.1"));
}

TEST_F(NetLocation, TheListKnowsEveryLocationAndForgetsAFreedOne) {
    // A null location is refused with this error.
    EXPECT_EQ(ErrorOf([&] { AddNetLocation(form.Context(), nullptr); }),
              "Cannot add a blank location to the global net location list");
    NetLocationState& state = NetLocations(form.Context());
    // Only the fixture's location is listed, which shows that creating it added it to the
    // context's list.
    ASSERT_EQ(state.Locations.size(), 1u);
    state.InstallDefault = &location;
    // The download fails because there is no file x, yet the location has still become Current.
    ErrorOf([&] { location.GetFile("x", "C:\\Temp\\x"); });
    EXPECT_EQ(state.Current, &location);
    // Freeing the location removes it from the list and clears both Current and InstallDefault,
    // which pointed at it.
    location.Free();
    EXPECT_TRUE(state.Locations.empty());
    EXPECT_EQ(state.Current, nullptr);
    EXPECT_EQ(state.InstallDefault, nullptr);
}

}  // namespace
}  // namespace installer
