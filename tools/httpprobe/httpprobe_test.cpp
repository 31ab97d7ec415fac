// The probe against a loopback server: the trace as a reviewer reads it.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include "VersaoPrograma.h"
#include "testkit/servers/LoopbackServer.h"

using platform::testing::LoopbackServer;

namespace {

// Exit status of the probe (-1 when it did not exit normally) and everything it wrote to either
// stream.
struct Result {
    int code = -1;
    std::string out;
};

// Runs the built probe through the shell; args go in unquoted, so the shell splits them, and 2>&1
// merges errors into the same text as the trace, in the order written.
Result Httpprobe(const std::string& args) {
    const std::string command = "'" VOREL_BIN_DIR "/httpprobe' " + args + " 2>&1";
    Result r;
    FILE* p = ::popen(command.c_str(), "r");
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // pclose hands back the wait status; a probe ended by a signal gives -1, which no test
    // expects.
    const int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace

TEST(Httpprobe, TracesBothRequestsAndPrintsTheBody) {
    const std::string ok = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n";
    // The first reply answers the HEAD with headers only; the second answers the GET with the
    // body.
    LoopbackServer server({{ok}, {ok + "2.5\r\n1.0\r\n"}});
    const Result r = Httpprobe("--no-cache http://" + server.Address() + "/versao2p.txt");
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("> HEAD /versao2p.txt HTTP/1.0\n  Sent 18 bytes on socket ID "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("> Pragma: no-cache\n  Sent 2 bytes on socket ID "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" (x17)\n< HTTP/1.0 200 OK\n"), std::string::npos) << r.out;  // "HTTP/1.0 200 OK" CR LF
    EXPECT_NE(r.out.find("< HTTP/1.0 200 OK\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("> GET /versao2p.txt HTTP/1.0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  Opened output socket " + std::to_string(server.Port()) + " to host 127.0.0.1"),
              std::string::npos);
    // The body "2.5" CR LF "1.0" CR LF is 3+2+3+2 = 10 bytes; content-length reads 0 because the
    // reply carries no Content-Length header.
    EXPECT_NE(r.out.find("status 200 OK\ncontent-type text/plain\ncontent-length 0\nbody 10 bytes\n2.5\r\n1.0\r\n"),
              std::string::npos)
        << r.out;

    // A body in chunks is printed as put together, not with its framing.
    LoopbackServer chunked({{ok}, {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n2.5\r\n\r\n5\r\n1.0\r\n\r\n0\r\n\r\n"}});
    // Each chunk is 5 bytes ("2.5" CR LF, then "1.0" CR LF), closed by a zero-size chunk;
    // ends_with also proves nothing is printed after the body.
    const Result c = Httpprobe("http://" + chunked.Address() + "/versao2p.txt");
    ASSERT_EQ(c.code, 0) << c.out;
    EXPECT_TRUE(c.out.ends_with("status 200 OK\ncontent-type \ncontent-length 0\ntransfer-encoding chunked\n"
                                "body 10 bytes\n2.5\r\n1.0\r\n"))
        << c.out;
}

TEST(Httpprobe, FailuresCarryTheirCodes) {
    LoopbackServer server({{"HTTP/1.0 403 Forbidden\r\n\r\n"}});
    Result r = Httpprobe("http://" + server.Address() + "/x");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("error: Forbidden (HTTP 403)\n"), std::string::npos) << r.out;

    // A reply cut short of its length, not the GET's own, or of two lengths is a failure too.
    const std::string ok = "HTTP/1.0 200 OK\r\n\r\n";
    // Each case pairs a broken GET reply with the error it must raise; the first reply still
    // serves the HEAD. In the first case "9.9" CR LF "20" is 7 bytes against the 13 declared; in
    // the chunked case the size line "3" has no data after the first 5-byte chunk.
    for (const auto& [get, message] : std::vector<std::pair<std::string, std::string>>{
             {"HTTP/1.0 200 OK\r\nContent-Length: 13\r\n\r\n9.9\r\n20", "error: Reply from host 127.0.0.1 ended after 7 of 13 bytes (HTTP 200)\n"},
             {"ICY 200 OK\r\n\r\n9.9\r\n20", "error: Bad status line from host 127.0.0.1: ICY 200 OK (HTTP 0)\n"},
             {"HTTP/1.0 200 OK\r\nContent-Length: 3\r\nContent-Length: 7\r\n\r\n9.9\r\n20",
              "error: Conflicting Content-Length from host 127.0.0.1: 3 and 7 (HTTP 200)\n"},
             {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n9.9\r\n\r\n3",
              "error: Reply from host 127.0.0.1 ended inside its chunks after 5 bytes (HTTP 200)\n"},
             {"HTTP/1.1 200 OK\r\nTransfer-Encoding: deflate\r\n\r\nx",
              "error: Reply from host 127.0.0.1 in a transfer coding the program cannot read: deflate (HTTP 200)\n"}}) {
        LoopbackServer cut({{ok}, {get}});
        r = Httpprobe("http://" + cut.Address() + "/x");
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_NE(r.out.find(message), std::string::npos) << r.out;
        // A failed reply must not be printed as a status.
        EXPECT_EQ(r.out.find("status 200"), std::string::npos) << r.out;
    }

    // Nothing listens on this port, so the connection is refused.
    r = Httpprobe("http://127.0.0.1:" + std::to_string(LoopbackServer::ClosedPort()) + "/x");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("error: Error creating socket (socket error 10061)\n"), std::string::npos) << r.out;

    // Usage errors exit with 2: a zero time limit, and no arguments at all.
    EXPECT_EQ(Httpprobe("--time-limit 0 http://127.0.0.1/").code, 2);
    EXPECT_EQ(Httpprobe("").code, 2);
    r = Httpprobe("--version");
    EXPECT_EQ(r.code, 0);
    // --version prints only the name and the program's version.
    EXPECT_EQ(r.out, std::string("httpprobe ") + vorel::kVersaoPrograma + "\n");
}
