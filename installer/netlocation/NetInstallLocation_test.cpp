/*
 * Drives TNetInstallLocation against real local HTTP and FTP servers that serve E:\Server of a
 * temporary system root. Each test builds a location through the fixture's Location helper, calls
 * GetFile, and checks the copied file, the connect and data events, the server logs, or the full
 * error text that Composed builds. Scripted Python servers step in where a file server cannot
 * misbehave on cue: a body that drips, one cut short, a redirect and a server error. The abort
 * flag lives in the shared NetLocations state of the owner's context, so a test that raises it
 * lowers it again before the next download.
 */
#include <gtest/gtest.h>

#include <set>


#include "installer/base/services/AppServices.h"
#include "installer/components/EngineContext.h"
#include "installer/netlocation/NetInstallLocation.h"
#include "platform/windows/sysroot/SystemRoot.h"
#include "testkit/files/SysrootFiles.h"
#include "testkit/files/TempDir.h"
#include "testkit/installer/services/RecordingAppServices.h"
#include "testkit/servers/LocalServers.h"
#include "testkit/support/ErrorOf.h"

namespace installer {
namespace {

using platform::testing::ErrorOf;
namespace fs = std::filesystem;
using platform::testing::LocalServer;
using platform::testing::FreePort;

// Reads a file of the simulated system root back as a string, so a copy can be compared with what
// was served.
const auto Read = platform::testing::ReadTestFile;

std::string Composed(const std::string& text, const std::string& error, const std::string& response) {
    return text + ". Error message " + error + ". Server 127.0.0.1. Response from server " + response;
}

// A local HTTP server whose GET runs the Python lines given (indented for
// the handler's body).
LocalServer ScriptedHttp(const std::string& get, const fs::path& log) {
    return LocalServer({"-c",
                        "import http.server,sys,time\n"
                        "class H(http.server.BaseHTTPRequestHandler):\n"
                        "    def do_GET(self):\n" +
                            get + "http.server.HTTPServer(('127.0.0.1',int(sys.argv[1])),H).serve_forever()\n",
                        "PORT"},
                       log);
}

// The reply's head: 100,000 bytes announced, whatever follows.
const std::string kAnnounced =
    "        self.send_response(200)\n"
    "        self.send_header('Content-Type','application/octet-stream')\n"
    "        self.send_header('Content-Length','100000')\n"
    "        self.end_headers()\n";

// Bytes that no text rule may mistake: every byte value, "404" at the start.
const std::string kArchive = [] {
    // The 41-character prefix makes the archive begin with "404", so any rule that mistakes a body
    // starting like an error code for an error page fails this test.
    std::string bytes = "404 looks like an error page but is data ";
    // Each following byte comes from a multiply-add on an unsigned state. The cast keeps the low 8
    // bits of state >> 23, so the bytes spread over all 256 values. With the prefix the archive is
    // 70,041 bytes.
    unsigned state = 7;
    for (int i = 0; i < 70000; ++i) {
        state = state * 1103515245u + 12345u;
        bytes += static_cast<char>(state >> 23);
    }
    return bytes;
}();

// Members are built in declaration order. dir must come before root, because root takes dir.Path()
// and makes it the system root.
class NetInstallLocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SetUp runs after the members exist, so these Windows paths resolve inside the temporary
        // root. Empty.1 is a zero-byte file for the empty-file checks.
        platform::testing::WriteTestFile("E:\\Server\\dist\\v1\\Install1.1", kArchive);
        platform::testing::WriteTestFile("E:\\Server\\dist\\v1\\Empty.1", "");
        platform::Files().ForceDirectories("C:\\Temp");
        // The servers are handed the host path of E:\Server, not its Windows path in the simulated
        // root.
        served = platform::Files().HostPath("E:\\Server").string();
    }
    // Each call creates a new location in form, so the settings and events of one location never
    // reach the next. Every location points at dist\v1 on 127.0.0.1.
    TNetInstallLocation& Location(TInternetProtocol protocol, int port) {
        auto& location = form.Create<TNetInstallLocation>();
        location.LoginInformation().Hostname = "127.0.0.1";
        location.LoginInformation().Protocol = protocol;
        location.LoginInformation().Directory = "dist\\v1";
        location.Port = port;
        return location;
    }
    // Each server writes its log into scratch, which is where Logged and AwaitLogged read it.
    LocalServer Http() { return platform::testing::HttpFileServer(served, scratch.Path() / "http.log"); }
    LocalServer Ftp() { return platform::testing::FtpFileServer(served, scratch.Path() / "ftp.log"); }

    platform::TempRootDir dir;
    platform::ScopedSystemRoot root{dir.Path()};
    RecordingAppServices services;
    TComponentOwner form;
    std::string served;
    platform::TempRootDir scratch;
};

// Runs the same two downloads over HTTP and then over FTP, with a fresh location for each
// protocol.
TEST_F(NetInstallLocationTest, HttpAndFtpBringIdenticalCopiesInBlocksOverOneConnection) {
    LocalServer http = Http();
    LocalServer ftp = Ftp();
    ASSERT_TRUE(http.Running() && ftp.Running());
    for (LocalServer* server : {&http, &ftp}) {
        const TInternetProtocol protocol = server == &http ? ipHTTP : ipFTP;
        TNetInstallLocation& location = Location(protocol, server->Port());
        std::vector<std::int64_t> blocks;
        std::int64_t announced = -1;
        int connects = 0;
        // Counts connects over both downloads. A count of one means the second GetFile reused the
        // first one's connection.
        location.OnBeforeConnect = [&](TCustomNetInstallLocation&) { ++connects; };
        location.OnDataReceived = [&](TComponent&, const std::string& name, std::int64_t bytes, std::int64_t,
                                      std::int64_t size, const char*) {
            EXPECT_EQ(name, "Install1.1");
            blocks.push_back(bytes);
            announced = size;
        };
        location.GetFile("Install1.1", "C:\\Temp\\first.1");
        location.GetFile("Install1.1", "C:\\Temp\\second.1");
        EXPECT_EQ(Read("C:\\Temp\\first.1"), kArchive) << protocol;
        EXPECT_EQ(Read("C:\\Temp\\second.1"), kArchive) << protocol;
        EXPECT_EQ(announced, static_cast<std::int64_t>(kArchive.size()));
        // 70,041 bytes in 8,192-byte blocks make eight full blocks and one of 4,505. That gives
        // nine events per file and 18 for the two copies.
        ASSERT_EQ(blocks.size(), 2 * ((kArchive.size() + 8191) / 8192));
        EXPECT_EQ(blocks.front(), 8192);
        EXPECT_EQ(connects, 1);
        // Both requests came over one connection (for FTP: one control connection, one login).
        if (server == &http) {
            // Each logged request line names the client's port. Two lines with one distinct port
            // mean a single TCP connection carried both requests.
            std::set<std::string> ports;
            for (const std::string& line : server->Logged("request from port")) ports.insert(line);
            EXPECT_EQ(server->Logged("request from port").size(), 2u);
            EXPECT_EQ(ports.size(), 1u);
        } else {
            // One login for two RETR commands shows the FTP session stayed open. AwaitLogged waits
            // until the second RETR reaches the log.
            EXPECT_EQ(server->Logged("logged in").size(), 1u);
            EXPECT_TRUE(server->AwaitLogged("RETR", 2));
        }
    }
}

// Each failure is checked by its text, so these strings fix both the wording and the order of the
// message's parts.
TEST_F(NetInstallLocationTest, MissingAndEmptyFilesAndAClosedPort) {
    LocalServer http = Http();
    LocalServer ftp = Ftp();
    ASSERT_TRUE(http.Running() && ftp.Running());
    TNetInstallLocation& web = Location(ipHTTP, http.Port());
    EXPECT_EQ(ErrorOf([&] { web.GetFile("Missing.1", "C:\\Temp\\m.1"); }),
              Composed("Could not find the file Missing.1 on the server", "Unregistered error code",
                       "HTTP/1.1 404 File not found"));
    // A 200 OK with no body still counts as not found, yet the local file has been created, as the
    // next check shows.
    EXPECT_EQ(ErrorOf([&] { web.GetFile("Empty.1", "C:\\Temp\\e.1"); }),
              Composed("Could not find the file Empty.1 on the server", "Unregistered error code", "HTTP/1.1 200 OK"));
    EXPECT_TRUE(platform::Files().FileExists("C:\\Temp\\e.1"));

    TNetInstallLocation& files = Location(ipFTP, ftp.Port());
    // Only the prefix is matched, since the text after the 550 code comes from the FTP server.
    EXPECT_NE(ErrorOf([&] { files.GetFile("Missing.1", "C:\\Temp\\m.1"); })
                  .find("Cannot open file Missing.1 on server. Error message ERROR_INTERNET_EXTENDED_ERROR. Server "
                        "127.0.0.1. Response from server 550 "),
              std::string::npos);
    EXPECT_NE(ErrorOf([&] { files.GetFile("Empty.1", "C:\\Temp\\e.1"); })
                  .find("Could not find the file Empty.1 on the server."),
              std::string::npos);
    // Changing the directory of the same location makes its next download fail at setting the
    // directory on the server.
    files.LoginInformation().Directory = "nowhere";
    EXPECT_NE(ErrorOf([&] { files.GetFile("Install1.1", "C:\\Temp\\x.1"); })
                  .find("Cannot set directory on server to nowhere. Error message ERROR_INTERNET_EXTENDED_ERROR"),
              std::string::npos);

    // Nothing in this test listens on the port closed. HTTP reports the failure only when it sends
    // the request, while FTP already fails when it connects to the host.
    const int closed = FreePort();
    TNetInstallLocation& closedWeb = Location(ipHTTP, closed);
    EXPECT_EQ(ErrorOf([&] { closedWeb.GetFile("Install1.1", "C:\\Temp\\c.1"); }),
              Composed("Cannot send request for file Install1.1 to the server", "ERROR_INTERNET_CANNOT_CONNECT",
                       "No server response"));
    TNetInstallLocation& closedFtp = Location(ipFTP, closed);
    EXPECT_EQ(ErrorOf([&] { closedFtp.GetFile("Install1.1", "C:\\Temp\\c.1"); }),
              Composed("Cannot connect to host 127.0.0.1", "ERROR_INTERNET_CANNOT_CONNECT", "No server response"));
}

// Raising AbortDownload ends a download without an error: OnAfterDownload receives true and no
// local file is left.
TEST_F(NetInstallLocationTest, AnAbortInADataEventOrWhileAServerDripsLeavesNoFileAndIsNoError) {
    LocalServer http = Http();
    ASSERT_TRUE(http.Running());
    TNetInstallLocation& location = Location(ipHTTP, http.Port());
    bool aborted = false;
    int events = 0;
    location.OnDataReceived = [&](TComponent&, const std::string&, std::int64_t, std::int64_t, std::int64_t,
                                  const char*) {
        ++events;
        // The flag is set during the first data event. Exactly one event arriving shows that the
        // read loop checks the flag after each block.
        NetLocations(form.Context()).AbortDownload = true;
    };
    location.OnAfterDownload = [&](TCustomNetInstallLocation&, bool a) { aborted = a; };
    location.GetFile("Install1.1", "C:\\Temp\\a.1");
    EXPECT_TRUE(aborted);
    EXPECT_EQ(events, 1);
    EXPECT_FALSE(platform::Files().FileExists("C:\\Temp\\a.1"));
    // The session serves the next download once the flag is down again.
    NetLocations(form.Context()).AbortDownload = false;
    // Dropping the handler keeps it from raising the flag again.
    location.OnDataReceived = nullptr;
    location.GetFile("Install1.1", "C:\\Temp\\b.1");
    EXPECT_EQ(Read("C:\\Temp\\b.1"), kArchive);

    // A server that sends two bytes every 1.5 s never fills a block; the
    // window's events run meanwhile, and the Cancel they bring is heard.
    LocalServer dripping = ScriptedHttp(kAnnounced +
                                            "        for i in range(10):\n"
                                            "            self.wfile.write(b'xx')\n"
                                            "            self.wfile.flush()\n"
                                            "            time.sleep(1.5)\n",
                                        scratch.Path() / "drip.log");
    ASSERT_TRUE(dripping.Running());
    TNetInstallLocation& slow = Location(ipHTTP, dripping.Port());
    aborted = false;
    slow.OnAfterDownload = [&](TCustomNetInstallLocation&, bool a) { aborted = a; };
    // The counter restarts so that only this download's calls are counted. On the fifth call the
    // hook raises the flag, as a Cancel button would.
    services.ProcessMessagesCalls = 0;
    services.OnProcessMessages = [&] {
        if (services.ProcessMessagesCalls == 5) NetLocations(form.Context()).AbortDownload = true;  // Cancel
    };
    // At most 20 bytes arrive over about 15 s, so no 8,192-byte block ever fills. The abort can
    // only be heard because ProcessMessages is called while the read waits.
    slow.GetFile("Install1.1", "C:\\Temp\\c.1");
    services.OnProcessMessages = nullptr;
    EXPECT_TRUE(aborted);
    EXPECT_GE(services.ProcessMessagesCalls, 5);
    EXPECT_FALSE(platform::Files().FileExists("C:\\Temp\\c.1"));
    // Lowered so that no later use of this context finds an abort pending.
    NetLocations(form.Context()).AbortDownload = false;
}

TEST_F(NetInstallLocationTest, ABodyShorterThanAnnouncedAndAServerErrorFailAndARedirectIsFollowed) {
    // Announces 100,000 bytes, sends 20,000 and hangs up; answers /broken with
    // 500; redirects /moved to /small.
    LocalServer cut = ScriptedHttp(
        "        if self.path.endswith('broken'):\n"
        "            self.send_error(500)\n"
        "            return\n"
        "        if self.path.endswith('moved'):\n"
        "            self.send_response(302)\n"
        "            self.send_header('Location','/dist/v1/small')\n"
        "            self.send_header('Content-Length','0')\n"
        "            self.end_headers()\n"
        "            return\n"
        "        if self.path.endswith('small'):\n"
        "            self.send_response(200)\n"
        "            self.send_header('Content-Length','5')\n"
        "            self.end_headers()\n"
        "            self.wfile.write(b'hello')\n"
        "            return\n" +
            kAnnounced +
            "        self.wfile.write(b'x'*20000)\n"
            "        self.wfile.flush()\n"
            "        self.close_connection=True\n",
        scratch.Path() / "cut.log");
    ASSERT_TRUE(cut.Running());
    TNetInstallLocation& location = Location(ipHTTP, cut.Port());
    // Python's handler answers in HTTP/1.0, which is why that version appears in the response.
    // 20,000 bytes against 100,000 announced end as ERROR_INTERNET_CONNECTION_ABORTED.
    EXPECT_EQ(ErrorOf([&] { location.GetFile("Install1.1", "C:\\Temp\\t.1"); }),
              Composed("Could not read from file Install1.1 on the server", "ERROR_INTERNET_CONNECTION_ABORTED",
                       "HTTP/1.0 200 OK"));
    // The 302 is followed to /dist/v1/small, so that answer's five bytes land under the local
    // name.
    location.GetFile("moved", "C:\\Temp\\r.1");
    EXPECT_EQ(Read("C:\\Temp\\r.1"), "hello");
    // A 500 fails already at opening the file, unlike the 404 case, which fails at finding it.
    EXPECT_EQ(ErrorOf([&] { location.GetFile("broken", "C:\\Temp\\t.1"); }),
              Composed("Cannot open file broken on server", "Unregistered error code",
                       "HTTP/1.0 500 Internal Server Error"));
}

// A library that lacks one entry point.
class TLocationWithoutQueryInfo : public TNetInstallLocation {
public:
    using TNetInstallLocation::TNetInstallLocation;

protected:
    // Reports every entry point as present except HttpQueryInfoA, so loading the procedures fails
    // at that one.
    bool LibraryOffers(const std::string& entryPoint) const override { return entryPoint != "HttpQueryInfoA"; }
};

TEST_F(NetInstallLocationTest, AMissingEntryPointIsNamedWithoutItsSuffix) {
    auto& location = form.Create<TLocationWithoutQueryInfo>();
    location.LoginInformation().Hostname = "127.0.0.1";
    // The error names the procedure without its trailing A.
    EXPECT_EQ(ErrorOf([&] { location.GetFile("x.1", "C:\\Temp\\x.1"); }),
              "Failed to load the procedure HttpQueryInfo from WININET.DLL");
    // A known code maps to its name; a code the table lacks maps to "Unregistered error code".
    EXPECT_EQ(NetErrorName(12152), "ERROR_HTTP_INVALID_SERVER_RESPONSE");
    EXPECT_EQ(NetErrorName(12033), "Unregistered error code");
}

}  // namespace
}  // namespace installer
