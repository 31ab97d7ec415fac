// The command-line tool over the real archive code.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <vector>

#include "testkit/files/ArchiveTestFiles.h"

namespace {

using installer::testing::RandomBytes;
using installer::testing::ReadFile;
using installer::testing::TempDir;
using installer::testing::WriteFile;

struct Result {
    int code = -1;
    std::string out;
};

Result Arctool(const std::string& dir, const std::string& args) {
    // A run that hangs ends here, and fails its test, instead of holding the suite.
    std::string command = "cd '" + dir + "' && timeout 60 '" VOREL_BIN_DIR "/arctool' " + args + " 2>&1";
    Result r;
    FILE* p = ::popen(command.c_str(), "r");
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(Arctool, PackListExtractSpan) {
    TempDir dir;
    std::string d = dir.Path().string();
    WriteFile(dir / "a.txt", "hello");
    WriteFile(dir / "b.bin", RandomBytes(30000, 1));
    ASSERT_EQ(Arctool(d, "pack t.1 --id 3 a.txt b.bin").code, 0);
    ASSERT_EQ(Arctool(d, "pack t2.1 --id 3 --threads 2 a.txt b.bin").code, 0);
    EXPECT_TRUE(ReadFile(dir / "t2.1") == ReadFile(dir / "t.1"));
    EXPECT_EQ(Arctool(d, "pack t3.1 --threads 0 a.txt").code, 2);
    WriteFile(dir / "c.txt", "more");
    ASSERT_EQ(Arctool(d, "add t.1 --id 4 --level none c.txt").code, 0);
    Result list = Arctool(d, "list t.1");
    ASSERT_EQ(list.code, 0) << list.out;
    EXPECT_NE(list.out.find("members 3\nspanned 0\n0 number=1 "), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("size=5 data=177..189 next=190 packed=190 disks=0..0 id=3 version=\"\" name=\"a.txt\""),
              std::string::npos)
        << list.out;
    EXPECT_NE(list.out.find("2 number=1 "), std::string::npos);
    EXPECT_NE(list.out.find("id=4 version=\"\" name=\"c.txt\""), std::string::npos) << list.out;

    ASSERT_EQ(Arctool(d, "span t.1 disks --disk-size 12000").code, 1);  // no such folder
    std::filesystem::create_directories(dir / "disks");
    ASSERT_EQ(Arctool(d, "span t.1 disks --disk-size 12000").code, 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "disks/t.3"));
    EXPECT_NE(Arctool(d, "list disks/t.1").out.find("spanned 1"), std::string::npos);
    ASSERT_EQ(Arctool(d, "extract disks/t.1 out").code, 0);
    EXPECT_EQ(ReadFile(dir / "out/a.txt"), "hello");
    EXPECT_TRUE(ReadFile(dir / "out/b.bin") == ReadFile(dir / "b.bin"));
    EXPECT_EQ(ReadFile(dir / "out/c.txt"), "more");

    Result missing = Arctool(d, "extract t.1 out nothing.txt");
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.out, "arctool: The file <nothing.txt> was not found in the archive <t.1>\n");
    EXPECT_EQ(Arctool(d, "frobnicate t.1").code, 2);
}

// A name the archive cannot give back as it was is refused at packing and,
// in a forged archive, at extraction: named, exit 1, nothing left in its
// place. A refused pack leaves no archive and a refused add the old one.
TEST(Arctool, NamesThatWouldComeBackAsAnotherAreRefused) {
    TempDir dir;
    std::string d = dir.Path().string();
    WriteFile(dir / "a:b.txt", "colon");
    WriteFile(dir / "a.b.txt", "dot");
    WriteFile(dir / "b.txt", "plain");
    const std::string longName(101, 'n');
    WriteFile(dir / longName, "long");
    // Device names, with or without an extension, in any case, would open a
    // device on Windows instead of making a file.
    const std::vector<std::string> devices = {"CON", "nul.txt", "Lpt1.log", "com9", "AUX .dat", "prn"};
    for (const std::string& device : devices) WriteFile(dir / device, "device");
    std::vector<std::string> bad = {"a:b.txt", longName};
    bad.insert(bad.end(), devices.begin(), devices.end());
    for (const std::string& name : bad) {
        SCOPED_TRACE(name);
        Result refused = Arctool(d, "pack o.arc '" + name + "' b.txt");
        EXPECT_EQ(refused.code, 1);
        EXPECT_EQ(refused.out, "arctool: The file name " + name + " cannot be stored in the archive\n");
    }
    // Two members of one name (letter case aside) would come back as one.
    WriteFile(dir / "B.TXT", "other");
    Result twice = Arctool(d, "pack o.arc b.txt B.TXT");
    EXPECT_EQ(twice.code, 1);
    EXPECT_EQ(twice.out, "arctool: The file name B.TXT is in the archive already\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "o.arc"));
    ASSERT_EQ(Arctool(d, "pack o.arc b.txt").code, 0);
    const std::string before = ReadFile(dir / "o.arc");
    EXPECT_EQ(Arctool(d, "add o.arc 'a:b.txt'").code, 1);
    EXPECT_TRUE(ReadFile(dir / "o.arc") == before);
    // The same file packed again stays one file under its name (the setup
    // packs a file it ships under two names so); the name for another file
    // is refused.
    ASSERT_EQ(Arctool(d, "add o.arc b.txt").code, 0);
    ASSERT_EQ(Arctool(d, "extract o.arc same").code, 0);
    EXPECT_EQ(ReadFile(dir / "same/b.txt"), "plain");
    std::filesystem::remove_all(dir / "same");
    const std::string packedTwice = ReadFile(dir / "o.arc");
    WriteFile(dir / "b.txt", "plain, changed");
    for (const char* again : {"b.txt", "B.TXT"}) {
        Result added = Arctool(d, std::string("add o.arc ") + again);
        EXPECT_EQ(added.code, 1);
        EXPECT_EQ(added.out, std::string("arctool: The file name ") + again + " is in the archive already\n");
        EXPECT_TRUE(ReadFile(dir / "o.arc") == packedTwice);
    }
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++files;
    EXPECT_EQ(files, 6u + devices.size());  // the sources and o.arc: no partial archive

    // Forged: "a.b.txt" renamed "a:b.txt" in place, stored before b.txt.
    ASSERT_EQ(Arctool(d, "pack f.arc a.b.txt b.txt").code, 0);
    std::string forged = ReadFile(dir / "f.arc");
    forged.replace(forged.find("a.b.txt"), 7, "a:b.txt");
    WriteFile(dir / "f.arc", forged);
    for (const char* threads : {"1", "2"}) {
        SCOPED_TRACE(threads);
        std::filesystem::remove_all(dir / "out");
        Result refused = Arctool(d, std::string("extract f.arc out --threads ") + threads);
        EXPECT_EQ(refused.code, 1);
        EXPECT_EQ(refused.out.rfind("arctool: The file <a:b.txt> in the archive has no valid file name", 0), 0u)
            << refused.out;
        EXPECT_FALSE(std::filesystem::exists(dir / "out/b.txt"));
    }
    // Forged the same way: a device name, and a second "b.txt" in other letters.
    for (const auto& [forgedName, message] : std::vector<std::pair<std::string, std::string>>{
             {"con.txt", "arctool: The file <con.txt> in the archive has no valid file name (member \"con.txt\")\n"},
             {"B.TXT", "arctool: The file <B.TXT> is in the archive more than once (member \"B.TXT\")\n"}}) {
        std::string renamed = ReadFile(dir / "f.arc");
        renamed.replace(renamed.find("a:b.txt"), 7, forgedName + std::string(7 - forgedName.size(), '\0'));
        renamed[5 + 20] = static_cast<char>(forgedName.size());
        WriteFile(dir / "g.arc", renamed);
        for (const char* threads : {"1", "2"}) {
            SCOPED_TRACE(forgedName + " " + threads);
            std::filesystem::remove_all(dir / "out");
            Result refused = Arctool(d, std::string("extract g.arc out --threads ") + threads);
            EXPECT_EQ(refused.code, 1);
            EXPECT_EQ(refused.out, message);
            EXPECT_FALSE(std::filesystem::exists(dir / "out/con.txt"));
            EXPECT_FALSE(std::filesystem::exists(dir / "out/b.txt"));
        }
    }
}

// A destination that is a pipe is never opened to wait for a writer: the
// version rule finds it has no version (the same as the member's none), the
// date rule cannot read its date and says so.
TEST(Arctool, ADestinationThatIsAPipeIsNeverWaitedFor) {
    TempDir dir;
    std::string d = dir.Path().string();
    WriteFile(dir / "lib.dll", "not a program");
    ASSERT_EQ(Arctool(d, "pack t.1 lib.dll").code, 0);
    std::filesystem::create_directories(dir / "out");
    ASSERT_EQ(::mkfifo((dir / "out/lib.dll").c_str(), 0600), 0);
    Result version = Arctool(d, "extract t.1 out --overwrite version");
    EXPECT_EQ(version.code, 0) << version.out;
    Result both = Arctool(d, "extract t.1 out --overwrite versiondate");
    EXPECT_EQ(both.code, 1);
    EXPECT_EQ(both.out, "arctool: Error comparing file versions in TTmslCompress (member \"lib.dll\")\n");
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "out/lib.dll"));
}

// A set whose headers all point at one deflate stream would write the
// stream's megabyte once per header: its members share data, so it is
// refused as corrupt, on its own and embedded at an offset as in a
// self-extractor, and nothing is written.
TEST(Arctool, MembersSharingOneStreamAreRefused) {
    TempDir dir;
    std::string d = dir.Path().string();
    WriteFile(dir / "z.bin", std::string(1 << 20, '\0'));
    ASSERT_EQ(Arctool(d, "pack z.1 z.bin").code, 0);
    const std::string packed = ReadFile(dir / "z.1");
    const std::string stream = packed.substr(5 + 172);
    // A set of one disk: n headers back to back, then the one stream for all of them.
    auto forge = [&](int n) {
        std::string bytes(5, '\0');
        bytes[0] = static_cast<char>(n);
        bytes[4] = 1;
        const std::int32_t dataStart = 5 + 172 * n;
        for (int i = 0; i < n; ++i) {
            std::string h = packed.substr(5, 172);
            auto put32 = [&](std::size_t at, std::int32_t v) {
                for (int k = 0; k < 4; ++k) h[at + k] = static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * k));
            };
            const std::string name = "m" + std::to_string(i);
            h[20] = static_cast<char>(name.size());
            h.replace(21, name.size(), name);
            h[12] = h[140] = 1;  // first and last disk
            put32(16, dataStart + static_cast<std::int32_t>(stream.size()) - 1);
            put32(124, 5 + 172 * (i + 1));
            put32(132, dataStart);
            bytes += h;
        }
        return bytes + stream;
    };
    WriteFile(dir / "one.1", forge(1));
    Result one = Arctool(d, "extract one.1 out1");
    ASSERT_EQ(one.code, 0) << one.out;
    EXPECT_EQ(std::filesystem::file_size(dir / "out1/m0"), 1u << 20);

    const std::string shared = forge(100);
    EXPECT_LT(shared.size(), 20000u);  // 100 MB were it read once per header
    WriteFile(dir / "shared.1", shared);
    WriteFile(dir / "setup.exe", std::string(777, 'L') + shared + std::string(56, 'T'));
    const std::string corrupt =
        "arctool: Could not read the file headers for the compressed file. The Archive file could possible be corrupt\n";
    for (const std::string args : {"list shared.1", "extract shared.1 out", "extract setup.exe out --offset 777",
                                   "extract shared.1 out m5 --threads 2"}) {
        Result r = Arctool(d, args);
        EXPECT_EQ(r.code, 1) << args;
        EXPECT_EQ(r.out, corrupt) << args;
        EXPECT_FALSE(std::filesystem::exists(dir / "out")) << args;
    }
}

// Damaged member data and a wrong disk in a set are named: the member, and
// the disk with its file.
TEST(Arctool, ErrorsNameTheMemberAndTheDisk) {
    TempDir dir;
    std::string d = dir.Path().string();
    WriteFile(dir / "a.txt", "hello");
    WriteFile(dir / "b.bin", RandomBytes(30000, 1));
    ASSERT_EQ(Arctool(d, "pack t.1 a.txt b.bin").code, 0);
    std::string damaged = ReadFile(dir / "t.1");
    for (std::size_t k = 400; k < 600; ++k) damaged[k] = '\x55';
    WriteFile(dir / "d.1", damaged);
    for (const char* threads : {"1", "2"}) {
        SCOPED_TRACE(threads);
        Result bad = Arctool(d, std::string("extract d.1 out --threads ") + threads);
        EXPECT_EQ(bad.code, 1);
        EXPECT_EQ(bad.out, "arctool: error: incorrect data check (member \"b.bin\")\n");
    }

    // Two sets of the same shape; disk 2 of one put in the other.
    WriteFile(dir / "b.bin", RandomBytes(30000, 2));
    ASSERT_EQ(Arctool(d, "pack u.1 a.txt b.bin").code, 0);
    std::filesystem::create_directories(dir / "one");
    std::filesystem::create_directories(dir / "two");
    ASSERT_EQ(Arctool(d, "span t.1 one --disk-size 12000").code, 0);
    ASSERT_EQ(Arctool(d, "span u.1 two --disk-size 12000 --name t.1").code, 0);
    std::filesystem::copy_file(dir / "two/t.2", dir / "one/t.2", std::filesystem::copy_options::overwrite_existing);
    Result wrong = Arctool(d, "extract one/t.1 out2");
    EXPECT_EQ(wrong.code, 1);
    EXPECT_NE(wrong.out.find("(member \"b.bin\", disk 2: one/t.2)"), std::string::npos) << wrong.out;
    std::filesystem::remove(dir / "one/t.2");
    Result missing = Arctool(d, "extract one/t.1 out3");
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.out.starts_with("disk 2 is missing in one\n")) << missing.out;
    EXPECT_TRUE(missing.out.ends_with("arctool: Cannot open the compressed file one\\t.2 (member \"b.bin\")\n"))
        << missing.out;
}

}  // namespace
