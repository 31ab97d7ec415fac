#include "app/net/Url.h"

#include <gtest/gtest.h>

using namespace vorel;

TEST(NthPosition, LastOccurrenceAndNthFromTheStart) {
    EXPECT_EQ(NthPosition(":", "user:pw@host:81", -1), 13);
    EXPECT_EQ(NthPosition("@", "host", -1), 0);
    EXPECT_EQ(NthPosition("aa", "aaaa", 2), 2);  // occurrences overlap
    EXPECT_EQ(NthPosition("a", "abca", 2), 4);
    EXPECT_EQ(NthPosition("a", "abc", 3), 4);    // fewer: beyond the end
    EXPECT_EQ(NthPosition("a", "abc", 0), 0);
}

TEST(SplitUrl, FullUrlFillsAllSixParts) {
    const UrlParts u = SplitUrl("http://joe:secret@www.example.com:8081/dir/file.txt");
    EXPECT_EQ(u.Protocol, "http");
    EXPECT_EQ(u.User, "joe");
    EXPECT_EQ(u.Password, "secret");
    EXPECT_EQ(u.Host, "www.example.com");
    EXPECT_EQ(u.Port, "8081");
    EXPECT_EQ(u.Path, "/dir/file.txt");
}

TEST(SplitUrl, HostAndPortWithoutProtocol) {
    const UrlParts u = SplitUrl("proxy.local:8080");
    EXPECT_EQ(u.Protocol, "");
    EXPECT_EQ(u.Host, "proxy.local");
    EXPECT_EQ(u.Port, "8080");
    EXPECT_EQ(u.Path, "");
    EXPECT_EQ(u.User, "");
}

TEST(SplitUrl, MailLinkAndUserWithoutPort) {
    const UrlParts m = SplitUrl("MailTo:joe@example.com");
    EXPECT_EQ(m.Protocol, "mailto");
    EXPECT_EQ(m.User, "joe");
    EXPECT_EQ(m.Host, "example.com");
    EXPECT_EQ(m.Port, "");

    const UrlParts u = SplitUrl("ftp://anna:pw@files.example/pub");
    EXPECT_EQ(u.User, "anna");
    EXPECT_EQ(u.Password, "pw");
    EXPECT_EQ(u.Host, "files.example");
    EXPECT_EQ(u.Port, "");
    EXPECT_EQ(u.Path, "/pub");

    const UrlParts bare = SplitUrl("http://host.example");
    EXPECT_EQ(bare.Host, "host.example");
    EXPECT_EQ(bare.Path, "");

    const UrlParts relative = SplitUrl("/only/a/path");
    EXPECT_EQ(relative.Host, "");
    EXPECT_EQ(relative.Path, "/only/a/path");
}
