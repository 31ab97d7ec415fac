// The client against a loopback server that records every byte it is sent.
#include "app/net/T_HTTP.h"

#include <gtest/gtest.h>

#include <thread>

#include "testkit/servers/LoopbackServer.h"

using namespace vorel;
using platform::testing::LoopbackServer;
using namespace std::chrono_literals;

namespace {

// One call of the client's trace callback, kept as text and kind; the defaulted == lets tests
// compare whole entries, as with trace.front() and trace.back().
struct TraceLine {
    std::string text;
    int kind;
    bool operator==(const TraceLine&) const = default;
};

// A client whose connections all go to one loopback port, recording the
// ports it was asked for (to see the defaults without using them).
class Client : public T_HTTP {
public:
    // A `to` of 0 leaves every connection on the port the client asked for. The 3s TimeLimit keeps
    // a stuck exchange from hanging a test, and OnTrace appends each trace call in the order it
    // came.
    explicit Client(std::uint16_t to = 0) : to_(to) {
        TimeLimit = 3s;
        OnTrace = [this](const std::string& text, int kind) { trace.push_back({text, kind}); };
    }
    // Records the port the client asked for, then connects to to_ instead when it is nonzero. For
    // example, a proxy given without a port is recorded as 8080 while the bytes still reach the
    // loopback server.
    void ConnectTo(platform::sockets::Address address, int port) override {
        askedPorts.push_back(port);
        T_HTTP::ConnectTo(address, to_ ? to_ : port);
    }
    // Looks for an exact match of both text and kind anywhere in the trace; the order of entries
    // does not matter here.
    bool Traced(const std::string& text, int kind) const {
        for (const TraceLine& t : trace)
            if (t.text == text && t.kind == kind) return true;
        return false;
    }
    std::vector<TraceLine> trace;
    std::vector<int> askedPorts;

private:
    // The port every connection is sent to; 0 means no redirection.
    std::uint16_t to_;
};

// The HEAD's reply (and a GET's with a 9-byte body).
const std::string kOk = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 9\r\n\r\n";

// A GET reply whose body comes in chunks.
const std::string kChunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";

// A reply whose Content-Length is its body's.
std::string Ok(const std::string& body) {
    // The length is counted from the body itself: Ok("2.5") gives "Content-Length: 3" followed by
    // the three bytes.
    return "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Concatenates n copies of s; a count of zero or less gives "". With "A:1\r\n" and 150 copies this
// is 750 bytes: far under the 16384-byte header bound, but 150 lines, so the line count is what
// trips.
std::string Repeated(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

}  // namespace

// The server hands out one reply per connection, in order: kOk to the HEAD, then kOk plus a 9-byte
// body ("2.5" + CR LF + "1.75" is 3+2+4) to the GET.
TEST(T_HTTP, SendsExactHeadThenGetAndKeepsTheBody) {
    LoopbackServer server({{kOk}, {kOk + "2.5\r\n1.75"}});
    Client http;
    http.URL = "http://" + server.Address() + "/versao2p.txt";
    http.Sender = "tech@example.com";
    http.Reference = "http://ref.example/";
    http.Agent = "Vorel";
    http.NoCache = true;
    http.Execute();
    const std::string headers =
        " /versao2p.txt HTTP/1.0\r\n"
        "From: tech@example.com\r\n"
        "Referer: http://ref.example/\r\n"
        "User-Agent: Vorel\r\n"
        "Pragma: no-cache\r\n"
        "\r\n";
    // Requests() holds each connection's received bytes, one entry per connection, in the order
    // they arrived.
    EXPECT_EQ(server.Requests(), (std::vector<std::string>{"HEAD" + headers, "GET" + headers}));
    EXPECT_EQ(http.Stream, "2.5\r\n1.75");
    EXPECT_EQ(http.StreamPosition, 0u);
    EXPECT_EQ(http.StatusCode, 200);
    EXPECT_EQ(http.StatusText, "OK");
    EXPECT_EQ(http.ContentType, "text/plain");
    // The 9 comes from the GET's header, because these fields describe the last response.
    EXPECT_EQ(http.ContentLength, 9);
    // Each request's connection is closed by the time Execute returns.
    EXPECT_FALSE(http.Connected());
    // Lines sent and received are traced as such; the blank line is not.
    EXPECT_TRUE(http.Traced("HEAD /versao2p.txt HTTP/1.0", tkSent));
    EXPECT_TRUE(http.Traced("Pragma: no-cache", tkSent));
    EXPECT_TRUE(http.Traced("HTTP/1.0 200 OK", tkReceived));
    // The blank line that ends a request is sent but not traced as a line of its own.
    EXPECT_FALSE(http.Traced("", tkSent));
}

TEST(T_HTTP, StepsAreTracedWithTheSocketId) {
    LoopbackServer server({{kOk}, {Ok("x")}});
    Client http;
    http.URL = "http://" + server.Address();  // no path: "/"
    http.Execute();
    EXPECT_EQ(server.Requests()[0], "HEAD / HTTP/1.0\r\n\r\n");
    // Opened, sent (line and blank line), received byte by byte, closed; for both requests.
    std::string id;
    // Keeps the ID from the last "Opened output socket" line, taking the text after its last
    // blank. The checks below compare it with the very first and last trace entries, so both
    // connections are expected to carry the same ID.
    for (const TraceLine& t : http.trace)
        if (t.text.rfind("Opened output socket ", 0) == 0) id = t.text.substr(t.text.rfind(' ') + 1);
    ASSERT_FALSE(id.empty());
    const std::string port = std::to_string(server.Port());
    EXPECT_EQ(http.trace.front(), (TraceLine{"Opened output socket " + port + " to host 127.0.0.1 successfully; ID " + id, tkStatus}));
    // 17 is the 15 characters "HEAD / HTTP/1.0" plus CR LF.
    EXPECT_TRUE(http.Traced("Sent 17 bytes on socket ID " + id, tkStatus));  // "HEAD / HTTP/1.0" CR LF
    // The 2 bytes are the lone CR LF that ends the request.
    EXPECT_TRUE(http.Traced("Sent 2 bytes on socket ID " + id, tkStatus));
    // The header is read one byte per receive, so no byte past the blank line is taken up by the
    // header read.
    EXPECT_TRUE(http.Traced("Received 1 bytes on socket ID " + id, tkStatus));  // the header, byte by byte
    EXPECT_EQ(http.trace.back(), (TraceLine{"Closed socket ID " + id, tkStatus}));
    EXPECT_EQ(http.Stream, "x");
}

TEST(T_HTTP, ProxyGetsTheWholeUrlAndDefaultsToPort8080) {
    LoopbackServer server({{kOk}, {Ok("body")}});
    Client http(server.Port());
    http.URL = "updates.example/versao2p.txt";  // no protocol: "http://" is put in front
    http.Proxy = "127.0.0.1";
    http.Execute();
    EXPECT_EQ(http.askedPorts, (std::vector<int>{8080, 8080}));
    EXPECT_EQ(server.Requests(), (std::vector<std::string>{"HEAD http://updates.example/versao2p.txt HTTP/1.0\r\n\r\n",
                                                           "GET http://updates.example/versao2p.txt HTTP/1.0\r\n\r\n"}));
    EXPECT_EQ(http.Stream, "body");
}

// server.Address() includes its port, so a proxy given that way is asked for on that port. In the
// second block a direct URL without a port asks for 80, and the Client redirects it to the
// loopback server.
TEST(T_HTTP, ProxyPortAndDirectDefaultPort) {
    {
        LoopbackServer server({{kOk}, {Ok("")}});
        Client http;
        http.URL = "http://updates.example/v.txt";
        http.Proxy = server.Address();
        http.Execute();
        EXPECT_EQ(http.askedPorts, (std::vector<int>{server.Port(), server.Port()}));
        EXPECT_EQ(server.Requests()[1], "GET http://updates.example/v.txt HTTP/1.0\r\n\r\n");
    }
    LoopbackServer server({{kOk}, {Ok("")}});
    Client http(server.Port());
    http.URL = "http://127.0.0.1/v.txt";
    http.Execute();
    EXPECT_EQ(http.askedPorts, (std::vector<int>{80, 80}));
    EXPECT_EQ(server.Requests()[0], "HEAD /v.txt HTTP/1.0\r\n\r\n");
}

// A HEAD status of 400 or more ends Execute with no GET. The exception carries "HTTP", the status
// as its code and the status text as its message; Stream stays empty and the socket is closed, in
// state 0.
TEST(T_HTTP, ErrorStatusOnHttp10RaisesBeforeAnyGet) {
    LoopbackServer server({{"HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\n\r\n<html>"}, {kOk}});
    Client http;
    http.URL = "http://" + server.Address() + "/versao2p.txt";
    try {
        http.Execute();
        FAIL() << "no exception";
    } catch (const EProtocolError& e) {
        EXPECT_EQ(e.Protocol, "HTTP");
        EXPECT_EQ(e.ErrorCode, 404);
        EXPECT_STREQ(e.what(), "Not Found");
    }
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(http.Stream, "");
    EXPECT_FALSE(http.Connected());
    EXPECT_EQ(http.SocketState(), 0);
}

// 400 is the boundary: 400 raises, while 399 lets the GET go ahead. The GET here has no
// Content-Length, so its body runs to the connection's close.
TEST(T_HTTP, FourHundredIsTheFirstErrorStatus) {
    {
        LoopbackServer server({{"HTTP/1.0 400 Bad Request\r\n\r\n"}});
        Client http;
        http.URL = "http://" + server.Address() + "/v.txt";
        EXPECT_THROW(http.Execute(), EProtocolError);
    }
    // Below 400 a HEAD's status lets the GET go ahead.
    LoopbackServer server({{"HTTP/1.0 399 Odd\r\n\r\n"}, {"HTTP/1.0 200 Fine\r\n\r\nbody"}});
    Client http;
    http.URL = "http://" + server.Address() + "/v.txt";
    http.Execute();
    EXPECT_EQ(http.StatusCode, 200);
    EXPECT_EQ(http.StatusText, "Fine");
    EXPECT_EQ(http.Stream, "body");
}

// "HTTP/1.1 " is 9 characters, so substr(9, 3) is the status code and the text starts at 13.
// "HTTP/1.1 503" is only 12 long, so it has no text and the message falls back to "HTTP error
// 503".
TEST(T_HTTP, Http1xErrorStatusesRaiseLikeHttp10Ones) {
    // What servers send today: an HTTP/1.1 error status raises like an HTTP/1.0 one.
    for (const std::string status :
         {"HTTP/1.1 404 Not Found", "HTTP/1.1 500 Internal Server Error", "HTTP/1.1 503"}) {
        // The 4-byte body is never read, because the status raises before any body.
        LoopbackServer server({{status + "\r\nContent-Length: 4\r\n\r\n2\r\n2"}, {kOk}});
        Client http;
        http.URL = "http://" + server.Address() + "/versao2p.txt";
        try {
            http.Execute();
            ADD_FAILURE() << status << ": no exception";
        } catch (const EProtocolError& e) {
            EXPECT_EQ(e.ErrorCode, std::stoi(status.substr(9, 3)));
            EXPECT_EQ(e.what(), status.size() > 13 ? status.substr(13) : "HTTP error " + status.substr(9, 3));
        }
        EXPECT_EQ(server.Requests().size(), 1u) << status;
        EXPECT_EQ(http.Stream, "");
    }
    // HEAD answers 302 without a Location: the GET goes where it was going.
    LoopbackServer server({{"HTTP/1.0 302 Moved\r\n\r\n"}, {"HTTP/1.1 200 OK\r\n\r\nbody"}});
    Client http;
    http.URL = "http://" + server.Address() + "/f";
    http.Execute();
    EXPECT_EQ(server.Requests()[1], "GET /f HTTP/1.0\r\n\r\n");
    EXPECT_EQ(http.StatusCode, 200);
    EXPECT_EQ(http.Stream, "body");
}

// A reply is taken only when it is whole and answers its own request: each
// of these ends the exchange with a message that names what was wrong, and
// nothing of the body is kept.
TEST(T_HTTP, RepliesNotWholeOrNotTheirOwnAreRefused) {
    using Reply = LoopbackServer::Reply;
    // head and get are the replies to the two connections. code is the ErrorCode expected: 0 when
    // the status line itself is refused, otherwise the status last read, such as 200 for a body
    // fault.
    struct Case {
        const char* what;
        Reply head, get;
        std::string message;
        int code;  // the exception's code
    };
    // A refused status line is named in full after this prefix.
    const std::string badStatus = "Bad status line from host 127.0.0.1: ";
    // Content-Length 13 against "9.9\r\n20" (3+2+2 = 7 bytes) gives "after 7 of 13". In the HEAD
    // case, 9 and 09 agree as numbers, so the conflict reported is 9 and 10. A 100 Continue is
    // passed over, so the 404 after it raises with code 404. A GET that is redirected, or answered
    // 204, is refused because a GET takes only 200.
    const std::vector<Case> cases = {
        {"body cut short", {kOk}, {"HTTP/1.0 200 OK\r\nContent-Length: 13\r\n\r\n9.9\r\n20"},
         "Reply from host 127.0.0.1 ended after 7 of 13 bytes", 200},
        {"no body at all", {kOk}, {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n"},
         "Reply from host 127.0.0.1 ended after 0 of 5 bytes", 200},
        {"GET of another version", {kOk}, {"HTTP/2 404 Not Found\r\n\r\n2\r\n2"}, badStatus + "HTTP/2 404 Not Found", 0},
        {"no blank after the version", {kOk}, {"HTTP/1.1x200 OK\r\nContent-Length: 4\r\n\r\n2\r\n2"},
         badStatus + "HTTP/1.1x200 OK", 0},
        {"two lengths", {kOk}, {"HTTP/1.0 200 OK\r\nContent-Length: 4\r\nContent-Length: 3\r\n\r\n2\r\n2"},
         "Conflicting Content-Length from host 127.0.0.1: 4 and 3", 200},
        {"HEAD with two lengths", {"HTTP/1.0 200 OK\r\nContent-Length: 9\r\ncontent-length: 09\r\nContent-Length: 10\r\n\r\n"},
         {Ok("2\r\n2")}, "Conflicting Content-Length from host 127.0.0.1: 9 and 10", 200},
        {"lower-case protocol", {kOk}, {"http/1.1 404 Not Found\r\n\r\n2\r\n2"}, badStatus + "http/1.1 404 Not Found", 0},
        {"another protocol", {kOk}, {"ICY 200 OK\r\n\r\n2\r\n2"}, badStatus + "ICY 200 OK", 0},
        {"four-digit status", {kOk}, {"HTTP/1.1 2000 OK\r\n\r\n2\r\n2"}, badStatus + "HTTP/1.1 2000 OK", 0},
        {"status below 100", {kOk}, {"HTTP/1.1 099 Low\r\n\r\n2\r\n2"}, badStatus + "HTTP/1.1 099 Low", 0},
        {"status above 599", {kOk}, {"HTTP/1.0 600 High\r\n\r\n2\r\n2"}, badStatus + "HTTP/1.0 600 High", 0},
        {"HEAD of another protocol", {"ICY 200 OK\r\n\r\n"}, {Ok("2\r\n2")}, badStatus + "ICY 200 OK", 0},
        {"header before the status", {kOk}, {"Content-Length: 4\r\nHTTP/1.0 200 OK\r\n\r\n2\r\n2"},
         badStatus + "Content-Length: 4", 0},
        {"interim then error", {kOk}, {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 404 Not Found\r\n\r\n2\r\n2"},
         "Not Found", 404},
        {"redirected GET", {kOk},
         {"HTTP/1.0 302 Found\r\nLocation: http://127.0.0.1:1/x\r\nContent-Length: 4\r\n\r\n2\r\n2"},
         "Unexpected status 302 Found from host 127.0.0.1", 302},
        {"GET redirected to another host", {kOk},
         {"HTTP/1.0 302 Found\r\nLocation: http://elsewhere.invalid/x\r\nContent-Length: 4\r\n\r\n2\r\n2"},
         "Unexpected status 302 Found from host 127.0.0.1", 302},
        {"no content", {kOk}, {"HTTP/1.0 204\r\n\r\n"}, "Unexpected status 204 from host 127.0.0.1", 204},
        {"nothing at all", {kOk}, {""}, "No reply from host 127.0.0.1", 0},
        {"header cut short", {kOk}, {"HTTP/1.0 200 OK\r\nContent-Ty"}, "Reply header cut short from host 127.0.0.1", 200},
        {"HEAD header cut short", {"HTTP/1.0 200 OK\r\nContent-Ty"}, {Ok("2\r\n2")},
         "Reply header cut short from host 127.0.0.1", 200},
        {"chunk size not hexadecimal", {kOk}, {kChunked + "zz\r\n2.5\r\n0\r\n\r\n"},
         "Bad chunk size from host 127.0.0.1: zz", 200},
        {"chunk size without digits", {kOk}, {kChunked + ";ext\r\n2.5\r\n0\r\n\r\n"},
         "Bad chunk size from host 127.0.0.1: ;ext", 200},
        {"chunk not followed by its line end", {kOk}, {kChunked + "3\r\n2.5X\r\n0\r\n\r\n"},
         "Bad chunk end from host 127.0.0.1: X", 200},
        {"chunk cut short", {kOk}, {kChunked + "5\r\n2.5"},
         "Reply from host 127.0.0.1 ended inside its chunks after 3 bytes", 200},
        {"no last chunk", {kOk}, {kChunked + "3\r\n2.5\r\n"},
         "Reply from host 127.0.0.1 ended inside its chunks after 3 bytes", 200},
        {"no end of the trailer", {kOk}, {kChunked + "3\r\n2.5\r\n0\r\nX-T: 1\r\n"},
         "Reply from host 127.0.0.1 ended inside its chunks after 3 bytes", 200},
        {"a coding the client cannot read", {kOk},
         {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n\x1F\x8B\x08"},
         "Reply from host 127.0.0.1 in a transfer coding the program cannot read: gzip", 200},
        {"chunks of a coding the client cannot read", {kOk},
         {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n3\r\n\x1F\x8B\x08\r\n0\r\n\r\n"},
         "Reply from host 127.0.0.1 in a transfer coding the program cannot read: gzip, chunked", 200},
    };
    // Each case gets its own server and client. Every fault, even a body or header cut short,
    // surfaces as EProtocolError, with Stream empty and the socket closed.
    for (const Case& c : cases) {
        LoopbackServer server({c.head, c.get});
        Client http;
        http.URL = "http://" + server.Address() + "/versao2p.txt";
        try {
            http.Execute();
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const EProtocolError& e) {
            EXPECT_EQ(e.what(), c.message) << c.what;
            EXPECT_EQ(e.ErrorCode, c.code) << c.what;
        }
        EXPECT_EQ(http.Stream, "") << c.what;
        EXPECT_FALSE(http.Connected()) << c.what;
    }
    // A reset instead of a close is a broken connection, with or without a
    // length, and also once the header was read whole (the body dripping,
    // the reset after it). The client that saw it takes the next whole reply.
    const std::string broken = "Connection to host 127.0.0.1 broken off ";
    // The third reply sends its whole header and then drips the body before the reset, so the
    // message goes on with "after ". All three resets are expected to carry code 10054.
    const std::pair<Reply, std::string> resets[] = {
        {Reply{.bytes = "HTTP/1.0 200 OK\r\nContent-Length: 13\r\n\r\n9.9\r\n20", .reset = true}, broken},
        {Reply{.bytes = "HTTP/1.0 200 OK\r\n\r\n9.9\r\n20", .reset = true}, broken},
        {Reply{.bytes = "HTTP/1.0 200 OK\r\n\r\n9.9", .drip = 20ms, .reset = true}, broken + "after "},
    };
    for (const auto& [reset, message] : resets) {
        LoopbackServer server({{kOk}, reset});
        Client http;
        http.URL = "http://" + server.Address() + "/versao2p.txt";
        try {
            http.Execute();
            ADD_FAILURE() << reset.bytes << ": no exception";
        } catch (const ESocketError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << e.what();
            EXPECT_EQ(e.ErrorCode, 10054);
        }
        EXPECT_EQ(http.Stream, "");
        // The same client object runs again against a fresh server and must succeed, so nothing
        // left from the broken exchange blocks the next one.
        LoopbackServer next({{kOk}, {Ok("2.5")}});
        http.URL = "http://" + next.Address() + "/versao2p.txt";
        EXPECT_NO_THROW(http.Execute()) << reset.bytes;
        EXPECT_EQ(http.Stream, "2.5") << reset.bytes;
    }
    // Interim responses are passed over, in the HEAD's reply and the GET's;
    // a length given twice alike is the length.
    LoopbackServer server({{"HTTP/1.1 100 Continue\r\nX-A: 1\r\n\r\n" + kOk},
                           {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\n\r\nHTTP/1.0 200 OK\r\n"
                            "Content-Length: 9\r\ncontent-length: 009\r\n\r\n2.5\r\n1.75 and more"}});
    // The HEAD's reply opens with a 100 Continue carrying its own header line, and the GET's with
    // 100 and 102. Its lengths 9 and 009 agree, so reading stops after 9 bytes and " and more" is
    // left unread.
    Client http;
    http.URL = "http://" + server.Address() + "/versao2p.txt";
    http.Execute();
    EXPECT_EQ(http.StatusCode, 200);
    EXPECT_EQ(http.Stream, "2.5\r\n1.75");

    // A body in chunks is put together, whatever Content-Length says beside
    // them; chunk extensions and trailer lines are passed over.
    LoopbackServer chunked({{kOk}, {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\nTransfer-Encoding: Chunked\r\n\r\n"
                                    "3;name=x\r\n2.5\r\n6 \r\n\r\n1.75\r\n0\r\nX-Trailer: y\r\n\r\n"}});
    // The same client is reused for a third run. "Chunked" is matched in any case and stored lower
    // case, and the Content-Length of 3 is ignored. "3;name=x" gives "2.5", and "6 " gives the 6
    // bytes CR LF "1.75"; the 0 chunk and the trailer line end the body, 9 bytes in all.
    http.URL = "http://" + chunked.Address() + "/versao2p.txt";
    http.Execute();
    EXPECT_EQ(http.TransferEncoding, "chunked");
    EXPECT_EQ(http.Stream, "2.5\r\n1.75");
}

// The target server has one reply only: the HEAD goes to first and the GET goes to the Location's
// port and path.
TEST(T_HTTP, LocationRetargetsTheGetToAnotherPortAndPath) {
    // The scheme of a Location is read in any case.
    for (const std::string scheme : {"http", "HTTP"}) {
        LoopbackServer target({{Ok("moved body")}});
        LoopbackServer first({{"HTTP/1.0 302 Found\r\nLocation: " + scheme + "://127.0.0.1:" +
                               std::to_string(target.Port()) + "/new/versao2p.txt\r\n\r\n"}});
        Client http;
        http.URL = "http://" + first.Address() + "/versao2p.txt";
        http.Execute();
        EXPECT_EQ(first.Requests(), std::vector<std::string>{"HEAD /versao2p.txt HTTP/1.0\r\n\r\n"}) << scheme;
        EXPECT_EQ(target.Requests(), std::vector<std::string>{"GET /new/versao2p.txt HTTP/1.0\r\n\r\n"}) << scheme;
        EXPECT_EQ(http.Stream, "moved body") << scheme;
    }
}

// A Location starting with "/" replaces the whole path while keeping host and port.
TEST(T_HTTP, RelativeLocationKeepsHostAndPort) {
    LoopbackServer server({{"HTTP/1.0 301 Moved\r\nLocation: /elsewhere/v.txt\r\n\r\n"}, {Ok("1\r\n2")}});
    Client http;
    http.URL = "http://" + server.Address() + "/dir/v.txt";
    http.Execute();
    EXPECT_EQ(server.Requests()[1], "GET /elsewhere/v.txt HTTP/1.0\r\n\r\n");
    EXPECT_EQ(http.Stream, "1\r\n2");

    // A Location without a leading "/" is resolved against the old path's directory, so /dir/v.txt
    // becomes /dir/other.txt.
    LoopbackServer sibling({{"HTTP/1.0 302 Moved\r\nLocation: other.txt\r\n\r\n"}, {Ok("")}});
    Client second;
    second.URL = "http://" + sibling.Address() + "/dir/v.txt";
    second.Execute();
    EXPECT_EQ(sibling.Requests()[1], "GET /dir/other.txt HTTP/1.0\r\n\r\n");

    // Through a proxy the new path goes on the old URL's host.
    LoopbackServer proxy({{"HTTP/1.0 302 Moved\r\nLocation: /b.txt\r\n\r\n"}, {Ok("")}});
    // Through a proxy the request line is rebuilt from the old host and port 81 with the new path.
    Client third;
    third.URL = "http://updates.example:81/a/v.txt";
    third.Proxy = proxy.Address();
    third.Execute();
    EXPECT_EQ(proxy.Requests()[1], "GET http://updates.example:81/b.txt HTTP/1.0\r\n\r\n");
}

// Sets HostName, Port and RequestPath directly and calls RequestHead alone, with no URL splitting.
// The absolute Location has no port, so Port becomes 80 while host and path follow the Location.
TEST(T_HTTP, AbsoluteLocationWithoutPortGoesToPort80) {
    LoopbackServer first({{"HTTP/1.0 302 Found\r\nLocation: http://127.0.0.1/x.txt\r\n\r\n"}});
    Client http;
    http.HostName = "127.0.0.1";
    http.Port = first.Port();
    http.RequestPath = "/v.txt";
    http.RequestHead();  // only the HEAD: nothing listens on port 80 here
    EXPECT_EQ(http.Port, 80);
    EXPECT_EQ(http.HostName, "127.0.0.1");
    EXPECT_EQ(http.RequestPath, "/x.txt");
}

// An unresolvable name raises ETcpIpError but not ESocketError, with the host in the message.
TEST(T_HTTP, UnresolvableHostAndClosedPort) {
    Client http;
    http.URL = "http://no-such-host.invalid/versao2p.txt";
    try {
        http.Execute();
        FAIL() << "no exception";
    } catch (const ESocketError&) {
        FAIL() << "wrong kind";
    } catch (const ETcpIpError& e) {
        EXPECT_STREQ(e.what(), "Couldn't resolve hostname no-such-host.invalid");
    }

    // A refused connection raises ESocketError with code 10061 and "Error creating socket", traces
    // the failure, and leaves Handle() at -1.
    const std::uint16_t closed = LoopbackServer::ClosedPort();
    Client refused;
    refused.URL = "http://127.0.0.1:" + std::to_string(closed) + "/versao2p.txt";
    try {
        refused.Execute();
        FAIL() << "no exception";
    } catch (const ESocketError& e) {
        EXPECT_EQ(e.ErrorCode, 10061);
        EXPECT_STREQ(e.what(), "Error creating socket");
    }
    EXPECT_TRUE(refused.Traced("Failed to open output socket " + std::to_string(closed) + " to host 127.0.0.1", tkStatus));
    EXPECT_EQ(refused.Handle(), -1);
}

// The server sends nothing. With a 300ms TimeLimit, Execute must end with code 10060 well under
// 3s, and ProcessMessages must have run at least five times while it waited.
TEST(T_HTTP, SilentServerEndsAtTheTimeLimitWhileEventsAreProcessed) {
    LoopbackServer server({{"", true}});
    Client http;
    int pumps = 0;
    http.ProcessMessages = [&] { ++pumps; };
    http.TimeLimit = 300ms;
    http.URL = "http://" + server.Address() + "/v.txt";
    const auto start = std::chrono::steady_clock::now();
    try {
        http.Execute();
        FAIL() << "no exception";
    } catch (const ESocketError& e) {
        EXPECT_EQ(e.ErrorCode, 10060);
        EXPECT_EQ(std::string(e.what()), "Timed out waiting for data from host 127.0.0.1");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_GE(pumps, 5);
    EXPECT_FALSE(http.Connected());
}

// Each reply is refused while the HEAD is being read, so only one request reaches the server. The
// refused replies include a status too short, a missing status, a non-digit status, a non-numeric
// length, a negative length, an overflowing length and an https Location.
TEST(T_HTTP, MalformedRepliesRaiseTheClientsException) {
    for (const std::string reply : {"HTTP/1.0 2\r\n\r\n", "HTTP/1.0\r\n\r\n", "HTTP/1.0 2x0 OK\r\n\r\n",
                                    "HTTP/1.0 200 OK\r\nContent-Length: twelve\r\n\r\n",
                                    "HTTP/1.0 200 OK\r\nContent-Length: -5\r\n\r\n",
                                    "HTTP/1.0 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n",
                                    "HTTP/1.0 302 Found\r\nLocation: https://secure.example/v.txt\r\n\r\n"}) {
        LoopbackServer server({{reply}, {kOk}});
        Client http;
        http.URL = "http://" + server.Address() + "/v.txt";
        EXPECT_THROW(http.Execute(), EProtocolError) << reply;
        EXPECT_EQ(server.Requests().size(), 1u) << reply;
    }
    // A header line without a blank after its colon is read all the same.
    LoopbackServer server({{"HTTP/1.0 200 OK\r\nContent-Type:text/plain\r\nContent-Length:\t3 \r\n\r\n"}, {kOk}});
    // "Content-Length:\t3 " reads as 3: the value is taken with no blank after the colon and with
    // the tab and trailing space around it passed over.
    Client http;
    http.HostName = "127.0.0.1";
    http.Port = server.Port();
    http.RequestPath = "/v.txt";
    http.RequestHead();
    EXPECT_EQ(http.ContentType, "text/plain");
    EXPECT_EQ(http.ContentLength, 3);
}

// A non-numeric port, 0 and 70000 are each refused with ETcpIpError before ConnectTo is ever
// called.
TEST(T_HTTP, BadPortsAreRefusedBeforeConnecting) {
    for (const std::string url : {"http://127.0.0.1:abc/", "http://127.0.0.1:0/", "http://127.0.0.1:70000/"}) {
        Client http;
        http.URL = url;
        EXPECT_THROW(http.Execute(), ETcpIpError) << url;
        EXPECT_TRUE(http.askedPorts.empty()) << url;
    }
}

// A reply ends where its Content-Length says, and what a server sends is
// bounded in size and time: each misbehaving server ends the exchange with
// a message that says why, long before it would have ended by itself.
TEST(T_HTTP, RepliesAreBoundedInSizeAndTime) {
    using Reply = LoopbackServer::Reply;
    // Content-Length 11 matches "2.5\r\n1.75\r\n" (3+2+4+2). Both servers then keep their
    // connection open and the GET's sends endless "x". Finishing under 4s with a 5s limit shows
    // that neither request waits for a close, and that the HEAD's length does not make it wait for
    // a body.
    const std::string head = "HTTP/1.0 200 OK\r\nContent-Length: 11\r\n\r\n";
    {
        // Keep-alive after a complete body, and a body that goes on past its length.
        LoopbackServer server({Reply{.bytes = head, .holdOpen = true}, Reply{.bytes = head + "2.5\r\n1.75\r\n", .holdOpen = true, .endless = "x"}});
        Client http;
        http.TimeLimit = 5s;
        http.URL = "http://" + server.Address() + "/versao2p.txt";
        const auto start = std::chrono::steady_clock::now();
        http.Execute();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
        EXPECT_EQ(http.Stream, "2.5\r\n1.75\r\n");
        EXPECT_TRUE(http.ContentLengthGiven);
    }
    struct Case {
        const char* what;
        Reply get;
        std::string message;
    };
    // 65536 is kMaxBodySize, and 16384 and 100 are kMaxHeaderSize and kMaxHeaderLines.
    const std::string tooLarge = "Reply from host 127.0.0.1 larger than 65536 bytes";
    const std::string longHeader = "Reply header from host 127.0.0.1 longer than 100 lines or 16384 bytes";
    // 65537 is one byte past the body bound, and is refused on the announced length with no body
    // sent. The chunk size 10001 in hexadecimal is also 65537. Endless 1000-hex chunks (4096 bytes
    // each) trip the bound as they accumulate, and endless interim responses count against the
    // header bounds. A drip of 500 bytes at 10ms each would take 5s, past the 1s limit.
    const std::vector<Case> cases = {
        {"body flood", Reply{.bytes = "HTTP/1.0 200 OK\r\n\r\n", .endless = std::string(4096, 'z')}, tooLarge},
        {"long announced body", Reply{.bytes = "HTTP/1.0 200 OK\r\nContent-Length: 65537\r\n\r\n", .holdOpen = true}, tooLarge},
        {"chunks that never end", Reply{.bytes = kChunked, .endless = "1000\r\n" + std::string(4096, 'c') + "\r\n"}, tooLarge},
        {"one chunk too large", Reply{.bytes = kChunked + "10001\r\n", .holdOpen = true}, tooLarge},
        {"trailer lines that never end", Reply{.bytes = kChunked + "3\r\n2.5\r\n0\r\n", .endless = "X-T: 1\r\n"},
         "Reply trailer from host 127.0.0.1 longer than 100 lines"},
        {"header lines that never end", Reply{.bytes = "HTTP/1.0 200 OK\r\n", .endless = "X-Flood: 1\r\n"}, longHeader},
        {"many short header lines", Reply{.bytes = "HTTP/1.0 200 OK\r\n" + Repeated("A:1\r\n", 150) + "\r\n2\r\n2"}, longHeader},
        {"interim replies that never end", Reply{.bytes = "", .endless = "HTTP/1.1 100 Continue\r\n\r\n"}, longHeader},
        {"one long header", Reply{.bytes = "HTTP/1.0 200 OK\r\nX-Long: ", .endless = std::string(1000, 'h')},
         "Line longer than 16384 bytes from host 127.0.0.1"},
        {"dripping server", Reply{.bytes = "HTTP/1.0 200 OK\r\nX-Drip: " + std::string(500, 'd'), .drip = 10ms},
         "Timed out waiting for data from host 127.0.0.1"},
    };
    // Each case runs with a 1s limit and must end under 4s. Stream never grows past kMaxBodySize,
    // and the socket is closed afterwards.
    for (const Case& c : cases) {
        LoopbackServer server({{kOk}, c.get});
        Client http;
        http.TimeLimit = 1s;
        http.URL = "http://" + server.Address() + "/versao2p.txt";
        const auto start = std::chrono::steady_clock::now();
        try {
            http.Execute();
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const ETcpIpError& e) {
            EXPECT_EQ(e.what(), c.message) << c.what;
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, 4s) << c.what;
        EXPECT_LE(http.Stream.size(), T_HTTP::kMaxBodySize) << c.what;
        EXPECT_FALSE(http.Connected()) << c.what;
    }
}

// A line of kMaxLineLength + 10 bytes without a line end is refused rather than read on.
TEST(T_HTTP, EndlessHeaderLineIsRefused) {
    LoopbackServer server({{std::string(T_TcpIp::kMaxLineLength + 10, 'a')}});
    Client http;
    http.URL = "http://" + server.Address() + "/v.txt";
    EXPECT_THROW(http.Execute(), ETcpIpError);
}

// Uses T_TcpIp directly. SocketState is 0 and AtEnd is true before Open, and the state is 2 after
// it. The loop adds up the counts ReceiveBuffer returns until AtEnd.
TEST(TcpIp, ExecuteReadsUntilThePeerCloses) {
    std::string big(100000, 'z');
    LoopbackServer server({{big}});
    T_TcpIp tcp;
    tcp.TimeLimit = 3s;
    tcp.HostName = "127.0.0.1";
    tcp.Port = server.Port();
    EXPECT_EQ(tcp.SocketState(), 0);
    EXPECT_TRUE(tcp.AtEnd());
    tcp.Open();
    EXPECT_EQ(tcp.SocketState(), 2);
    tcp.SendLine("hello");
    tcp.SendString("\r\n");
    long total = 0;
    while (!tcp.AtEnd()) total += tcp.ReceiveBuffer(nullptr, 1000);  // a buffer of its own
    EXPECT_EQ(total, static_cast<long>(big.size()));
    tcp.Close();
    EXPECT_EQ(server.Requests(), std::vector<std::string>{"hello\r\n\r\n"});

    // Execute on the same object collects everything the peer sends into Stream, here all 100000
    // bytes.
    LoopbackServer second({{big, false, true}});
    tcp.Port = second.Port();
    tcp.Execute();
    EXPECT_EQ(tcp.Stream, big);
    EXPECT_TRUE(tcp.AtEnd());
    // A dotted-quad name resolves to itself with no lookup, and an empty name gives kNoAddress.
    EXPECT_EQ(FormatIPv4Address(ResolveHostAddress("192.168.0.10")), "192.168.0.10");
    EXPECT_EQ(ResolveHostAddress(""), platform::sockets::kNoAddress);
}

// A peer that always has more to send never makes a receive wait, so only
// the time limit checked before each receive ends the exchange. Each receive
// is slowed so the socket always has data waiting; the watchdog gives up
// after far more receives than the limit allows, so a fault fails the test
// instead of hanging it.
TEST(TcpIp, AnEndlessSenderEndsAtTheTimeLimit) {
    // The server sends 4096-byte blocks without end, and ProcessMessages is cleared so only the
    // receives run. At 1ms or more per receive, a 200ms limit allows about 200 receives, far below
    // the 2000 at which Watchdog is thrown out through OnTrace.
    LoopbackServer server({LoopbackServer::Reply{.bytes = "", .atOnce = true, .endless = std::string(4096, 'z')}});
    T_TcpIp tcp;
    tcp.TimeLimit = 200ms;
    tcp.ProcessMessages = nullptr;
    tcp.HostName = "127.0.0.1";
    tcp.Port = server.Port();
    struct Watchdog {};
    int receives = 0;
    tcp.OnTrace = [&](const std::string& text, int) {
        if (text.rfind("Received ", 0) != 0) return;
        std::this_thread::sleep_for(1ms);
        if (++receives > 2000) throw Watchdog{};
    };
    try {
        tcp.Execute();
        ADD_FAILURE() << "no exception";
    } catch (const ESocketError& e) {
        EXPECT_EQ(e.ErrorCode, 10060);
        EXPECT_STREQ(e.what(), "Timed out waiting for data from host 127.0.0.1");
    } catch (const Watchdog&) {
        ADD_FAILURE() << "still receiving after " << receives << " receives";
    }
    // At least one receive happened, so the timeout came while data kept arriving rather than from
    // an idle wait.
    EXPECT_GT(receives, 0);
}
