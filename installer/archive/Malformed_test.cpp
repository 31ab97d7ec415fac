// Archives are untrusted input: every damaged or forged archive ends with a
// clear error, quickly, with the old destination unchanged and nothing
// written outside the destination folder, on one thread and on several.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "installer/archive/ArchiveErrors.h"
#include "installer/compressor/TmslCompress.h"
#include "platform/core/runtime/LittleEndian.h"
#include "platform/core/runtime/Text.h"
#include "testkit/files/ArchiveTestFiles.h"
#include "testkit/support/ErrorOf.h"

namespace installer {
namespace {

using testing::RandomBytes;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;
using platform::testing::ErrorOf;

class Malformed : public ::testing::TestWithParam<int> {};

// The threads of the test running.
int Threads() { return Malformed::GetParam(); }

constexpr const char* kCorrupt =
    "Could not read the file headers for the compressed file. The Archive file could possible be corrupt";

struct Forge {
    TempDir dir;
    std::string bytes;  // a good archive to damage
    std::string member;
    int threads = 1;

    explicit Forge(const std::string& content = "the payload", int members = 1) {
        member = dir / "payload.txt";
        WriteFile(member, content);
        std::vector<std::string> list{member};
        for (int i = 1; i < members; ++i) WriteFile(list.emplace_back(Other(i)), content);
        TTmslCompress c(MakeHostPathArchiveHost());
        c.SetCompressedFile(dir / "good.1");
        c.SetFilesToProcess(list);
        c.Compress(false, 0);
        bytes = ReadFile(dir / "good.1");
        WriteFile(dir / "out/payload.txt", "old");
    }
    // The source of member i (from 0) past the first: the same bytes under a name of its own.
    std::string Other(int i) const { return dir / ("payload" + std::to_string(i) + ".txt"); }
    void Put32(std::size_t at, std::int32_t v) { platform::WriteI32LE(bytes, at, v); }
    std::int32_t Get32(std::size_t at) const { return platform::ReadI32LE(bytes, at); }
    // The good archive as a set of one disk: every header first, then the data.
    void Span() {
        TTmslCompress c(MakeHostPathArchiveHost());
        c.SetCompressedFile(dir / "good.1");
        std::filesystem::create_directories(dir / "disk");
        c.SpanToDisks(dir / "disk", "files.1");
        bytes = ReadFile(dir / "disk/files.1");
    }
    // The name of the header at header (the first by default).
    void SetName(const std::string& name, std::size_t header = 5) {
        bytes[header + 20] = static_cast<char>(name.size());
        std::memcpy(bytes.data() + header + 21, name.data(), name.size());
    }
    // Extracts the (possibly damaged) archive; returns the error text.
    std::string Extract(const std::string& request) {
        WriteFile(dir / "bad.1", bytes);
        TTmslCompress c(MakeHostPathArchiveHost());
        c.SetCompressedFile(dir / "bad.1");
        c.ExtractDirectory = dir / "out";
        Ask(c, request);
        try {
            c.Extract();
        } catch (const platform::Exception& e) {
            return e.what();
        }
        return "";
    }
    std::string Extract() { return Extract(member); }
    // Several threads take a list of more than one: the member is asked
    // twice, and the first goes to a worker.
    void Ask(TTmslCompress& c, const std::string& request) const {
        c.Threads = threads;
        if (threads == 1)
            c.SetFilesToProcess({request});
        else
            c.SetFilesToProcess({request, request});
    }
    Forge(const Forge&) = delete;
    bool OutUntouched() const {
        return ReadFile(dir / "out/payload.txt") == "old" &&
               std::distance(std::filesystem::directory_iterator(dir / "out"), {}) == 1;
    }
};

// The error text of extracting a good archive damaged by patch; the old
// destination must survive.
std::string Damaged(const std::function<void(Forge&)>& patch, int members = 1) {
    Forge f("x", members);
    f.threads = Threads();
    patch(f);
    std::string error = f.Extract();
    EXPECT_TRUE(f.OutUntouched());
    return error;
}

TEST_P(Malformed, HeaderFieldsAreCheckedBeforeUse) {
    EXPECT_EQ(Damaged([](Forge& f) { f.Put32(0, 0x7FFFFFFF); }), kCorrupt);  // huge member count
    EXPECT_EQ(Damaged([](Forge& f) { f.Put32(0, -1); }), kCorrupt);
    EXPECT_EQ(Damaged([](Forge& f) { f.Put32(5 + 124, 5); }, 2), kCorrupt);  // the next header points back
    EXPECT_EQ(Damaged([](Forge& f) { f.Put32(5 + 124, static_cast<std::int32_t>(f.bytes.size()) + 9); }, 2),
              kCorrupt);  // past the end
    EXPECT_EQ(Damaged([](Forge& f) { f.Put32(5 + 132, 100); }), kCorrupt);  // data inside the header
    EXPECT_EQ(Damaged([](Forge& f) { f.bytes[5 + 20] = static_cast<char>(255); }), kCorrupt);  // name length
    EXPECT_EQ(Damaged([](Forge& f) { f.bytes[5 + 148] = 30; }), kCorrupt);  // version length
    EXPECT_EQ(Damaged([](Forge& f) { f.bytes[4] = 7; }), kCorrupt);         // spanned flag
    EXPECT_EQ(Damaged([](Forge& f) { f.bytes[5 + 140] = 2; }), kCorrupt);   // a disk in a single file
    EXPECT_EQ(Damaged([](Forge& f) {
                  double inf = std::numeric_limits<double>::infinity();
                  std::memcpy(f.bytes.data() + 5 + 4, &inf, 8);
              }),
              kCorrupt);
    EXPECT_EQ(Damaged([](Forge& f) { f.Put32(5 + 128, -5); }), kCorrupt);  // negative size
    EXPECT_EQ(Damaged([](Forge& f) {
                  f.SetName("   ");
                  f.member = "   ";
              }),
              kCorrupt);
    // A spanned archive whose headers claim disk 0.
    EXPECT_EQ(Damaged([](Forge& f) { f.bytes[4] = 1; }), kCorrupt);
}

// Each stored byte belongs to one member at most, so that an archive never
// writes more than its own bytes inflate to: headers that point into
// another member's data are a corrupt archive. Data stored in another order
// than its headers is still whole.
TEST_P(Malformed, MembersNeverShareData) {
    // Header i of a set: 5 + 172 i; its data from DataStart (+132) to LastDataPos (+16).
    auto start = [](int i) { return 5 + 172 * static_cast<std::size_t>(i) + 132; };
    auto last = [](int i) { return 5 + 172 * static_cast<std::size_t>(i) + 16; };
    auto sameData = [&](Forge& f, int i, int as) {
        f.Put32(start(i), f.Get32(start(as)));
        f.Put32(last(i), f.Get32(last(as)));
    };
    const struct {
        const char* what;
        std::function<void(Forge&)> patch;
        bool refused;
    } cases[] = {
        {"every header on the first member's data", [&](Forge& f) { sameData(f, 1, 0), sameData(f, 2, 0); }, true},
        {"two headers on one member's data", [&](Forge& f) { sameData(f, 2, 1); }, true},
        {"starting on the last byte before", [&](Forge& f) { f.Put32(start(1), f.Get32(last(0))); }, true},
        {"ending on the first byte after", [&](Forge& f) { f.Put32(last(0), f.Get32(start(1))); }, true},
        {"inside another", [&](Forge& f) {
             f.Put32(start(2), f.Get32(start(0)) + 1);
             f.Put32(last(2), f.Get32(start(0)) + 2);
         }, true},
        {"data in another order", [&](Forge& f) {
             const std::int32_t first = f.Get32(start(0)), end = f.Get32(last(0));
             sameData(f, 0, 2);
             f.Put32(start(2), first);
             f.Put32(last(2), end);
         }, false},
    };
    for (const auto& c : cases) {
        Forge f("x", 3);
        f.threads = Threads();
        f.Span();
        c.patch(f);
        std::string error = f.Extract();
        EXPECT_EQ(error, c.refused ? kCorrupt : "") << c.what;
        if (c.refused) EXPECT_TRUE(f.OutUntouched()) << c.what;
        else EXPECT_EQ(ReadFile(f.dir / "out/payload.txt"), "x") << c.what;
    }
    // In a single file a header lies right before its data: pointing
    // elsewhere is refused already.
    EXPECT_EQ(Damaged([](Forge& f) { f.Put32(f.Get32(5 + 124) + 132, 5 + 172); }, 2), kCorrupt);

    // Members of one name (letter case aside) are refused when asked for:
    // which of them was meant cannot be told, and only one would come back.
    // A name that differs only after a ';' is asked for as the name before it.
    Forge f("the payload", 4);
    const std::size_t second = static_cast<std::size_t>(f.Get32(5 + 124));
    const std::size_t fourth = static_cast<std::size_t>(f.Get32(static_cast<std::size_t>(f.Get32(second + 124)) + 124));
    f.SetName(platform::AsciiUpper(f.member), second);
    f.SetName(f.member + ";2", fourth);
    WriteFile(f.dir / "bad.1", f.bytes);
    TTmslCompress c(MakeHostPathArchiveHost());
    c.SetCompressedFile(f.dir / "bad.1");
    ASSERT_EQ(c.Count(), 4);
    EXPECT_EQ(c.MemberNames(), (std::vector<std::string>{f.member, f.Other(2)}));
    c.ExtractDirectory = f.dir / "out";
    c.Threads = Threads();
    c.SetFilesToProcess(c.MemberNames());
    EXPECT_EQ(ErrorOf([&] { c.Extract(); }), "The file <" + f.member + "> is in the archive more than once");
    EXPECT_TRUE(f.OutUntouched());
    c.SetFilesToProcess({f.Other(2)});
    c.Extract();
    EXPECT_EQ(ReadFile(f.dir / "out/payload2.txt"), "the payload");
}

// Each damaged stream fails with zlib's reason, and the destination stays.
TEST_P(Malformed, StreamsAreCheckedToTheirEnd) {
    {
        Forge f;
        f.threads = Threads();
        // Set the preset-dictionary flag and keep the header check right.
        auto cmf = static_cast<unsigned char>(f.bytes[177]);
        unsigned flg = (static_cast<unsigned char>(f.bytes[178]) | 0x20) & 0xE0;
        flg += 31 - ((cmf * 256 + flg) % 31);
        f.bytes[178] = static_cast<char>(flg);
        EXPECT_EQ(f.Extract(), "error: the stream asks for a preset dictionary");
        EXPECT_TRUE(f.OutUntouched());
    }
    {
        Forge f;
        f.threads = Threads();
        // Cut the checksum: the member ends 4 bytes early.
        std::int32_t end = static_cast<std::int32_t>(f.bytes.size()) - 4;
        f.bytes.resize(static_cast<std::size_t>(end));
        f.Put32(5 + 16, end - 1);
        f.Put32(5 + 124, end);
        EXPECT_EQ(f.Extract(), "error: the data ends before its stream does");
        EXPECT_TRUE(f.OutUntouched());
    }
    {
        Forge f;
        f.threads = Threads();
        f.bytes[f.bytes.size() - 1] ^= 1;  // a wrong checksum
        EXPECT_EQ(f.Extract(), "error: incorrect data check");
        EXPECT_TRUE(f.OutUntouched());
    }
    {
        Forge f;
        f.threads = Threads();
        f.bytes[179] = static_cast<char>(f.bytes[179] | 0x06);  // the first block of the reserved type 3
        EXPECT_EQ(f.Extract(), "error: invalid block type");
        EXPECT_TRUE(f.OutUntouched());
    }
}

TEST_P(Malformed, ABombStopsJustPastItsClaimedSize) {
    Forge f(std::string(8 << 20, '\0'));
    f.threads = Threads();
    f.Put32(5 + 128, 10);  // claims 10 bytes, inflates to 8 MiB
    std::int64_t written = 0;
    WriteFile(f.dir / "bad.1", f.bytes);
    TTmslCompress c(MakeHostPathArchiveHost());
    c.SetCompressedFile(f.dir / "bad.1");
    c.ExtractDirectory = f.dir / "out";
    c.OnStatus = [&](TTmslCompress&, TlzhFileStats& s) { written = s.FileBytesDone; };
    f.Ask(c, f.member);
    try {
        c.Extract();
        FAIL();
    } catch (const ETmslCompress& e) {
        EXPECT_EQ(std::string(e.what()),
                  "The decompressed file's size does not match with the actual size of the file.  The file is " +
                      f.member);
    }
    EXPECT_EQ(written, 11);
    EXPECT_TRUE(f.OutUntouched());
    // A member that is shorter than it claims fails the same way.
    Forge g("short");
    g.threads = Threads();
    g.Put32(5 + 128, 6);
    EXPECT_NE(g.Extract().find("does not match"), std::string::npos);
    EXPECT_TRUE(g.OutUntouched());
}

TEST_P(Malformed, TruncationAtEveryByte) {
    Forge f("some text that is long enough to matter, some text that is long enough", 2);
    f.threads = Threads();
    std::string whole = f.bytes;
    for (std::size_t n = 0; n < whole.size(); ++n) {
        f.bytes = whole.substr(0, n);
        std::string error = f.Extract();
        EXPECT_FALSE(error.empty()) << n;
        if (n < 5) {
            EXPECT_EQ(error, "Could not read the file header count for the compressed file") << n;
        } else if (n < 5 + 172 * 2 + 8) {
            EXPECT_EQ(error, kCorrupt) << n;
        }
        ASSERT_TRUE(f.OutUntouched()) << n;
    }
}

TEST_P(Malformed, MemberNamesNeverLeaveTheDestination) {
    const std::pair<std::string, std::string> cases[] = {
        {"..\\..\\evil.txt", "evil.txt"}, {"../../evil.txt", "evil.txt"}, {"/etc/evil.txt", "evil.txt"}};
    for (const auto& [name, written] : cases) {
        Forge f;
        f.threads = Threads();
        f.SetName(name);
        EXPECT_EQ(f.Extract(name), "") << name;
        EXPECT_EQ(ReadFile(f.dir / ("out/" + written)), "the payload") << name;
        EXPECT_FALSE(std::filesystem::exists(f.dir / "evil.txt"));
    }
    // A drive or a ':' in the name would land under another name: refused.
    for (const std::string& name :
         std::vector<std::string>{"..", ".", "C:", "dir\\", "a\x01" "b", "C:evil.txt", "dir\\a:evil.txt"}) {
        Forge f;
        f.threads = Threads();
        f.SetName(name);
        EXPECT_EQ(f.Extract(name), "The file <" + name + "> in the archive has no valid file name") << name;
        EXPECT_TRUE(f.OutUntouched());
    }
    {
        // A link in the destination folder is replaced, not followed.
        Forge f;
        f.threads = Threads();
        WriteFile(f.dir / "outside.txt", "outside");
        std::filesystem::remove(f.dir / "out/payload.txt");
        std::filesystem::create_symlink(f.dir / "outside.txt", f.dir / "out/payload.txt");
        EXPECT_EQ(f.Extract(), "");
        EXPECT_EQ(ReadFile(f.dir / "outside.txt"), "outside");
        EXPECT_FALSE(std::filesystem::is_symlink(f.dir / "out/payload.txt"));
        EXPECT_EQ(ReadFile(f.dir / "out/payload.txt"), "the payload");
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, Malformed, ::testing::Values(1, 8));

}  // namespace
}  // namespace installer
