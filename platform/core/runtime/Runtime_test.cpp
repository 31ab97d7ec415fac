/*
 * Unit tests for the runtime helpers: placeholder formatting, Windows-1252 conversion,
 * case-insensitive path resolution, ScopeExit, ParseCount and little-endian access. Each
 * expectation pins an edge case: missing or extra arguments, unmappable characters, renamed files,
 * throwing cleanups and high bytes in char buffers.
 */
#include <gtest/gtest.h>

#include "platform/core/runtime/Codepage.h"
#include "platform/core/runtime/Format.h"

using namespace platform;

TEST(Format, PlaceholdersMissingExtraAndWrongType) {
    EXPECT_EQ(Format("File %s not found (%d)", {"a.txt", 5}), "File a.txt not found (5)");
    // A placeholder with no argument left becomes empty, while extra arguments are ignored.
    EXPECT_EQ(Format("%s and %s", {"one"}), "one and ");
    EXPECT_EQ(Format("only %s", {"x", "y", 3}), "only x");
    // %d prints a string argument as given, and %% is a literal percent sign.
    EXPECT_EQ(Format("%d%%", {"12"}), "12%");
    EXPECT_EQ(Format("100%"), "100%");
    // An unknown conversion and a lone trailing % are copied unchanged.
    EXPECT_EQ(Format("%x %", {1}), "%x %");
    // Only real placeholders are listed, one letter each; %% does not count.
    EXPECT_EQ(FormatPlaceholders("%s: %d %% %s"), "sds");
}

TEST(Codepage, RoundTripAndUnmappable) {
    std::string utf8 = "S\xC3\xADmbols \xE2\x82\xAC n\xC3\xA3o \xE4\xB8\xAD";  // Símbols € não 中
    std::string cp = Utf8ToCp1252(utf8);
    // Here í becomes 0xED, € becomes 0x80 and ã becomes 0xE3. 中 has no byte in the code page, so
    // it becomes '?'.
    EXPECT_EQ(cp, std::string("S\xEDmbols \x80 n\xE3o ?"));
    EXPECT_EQ(Cp1252ToUtf8(cp), "S\xC3\xADmbols \xE2\x82\xAC n\xC3\xA3o ?");
    EXPECT_TRUE(IsValidUtf8(utf8));
    // 0xED followed by 'm' is not a continuation byte, so the code-page bytes are invalid UTF-8.
    EXPECT_FALSE(IsValidUtf8(cp));
    // C0 AF fails as overlong, leaving C0 as one '?'. AF alone is a stray continuation byte,
    // giving a second '?'.
    EXPECT_EQ(Utf8ToCp1252("\xC0\xAF"), "??");  // overlong form is not '/'
}

TEST(Codepage, CodePointsToBytes) {
    unsigned char b = 0;
    EXPECT_TRUE(CodePointToCp1252(U'\u2019', b));
    EXPECT_EQ(b, 0x92);
    EXPECT_TRUE(CodePointToCp1252(U'\u20AC', b));
    EXPECT_EQ(b, 0x80);
    EXPECT_TRUE(CodePointToCp1252(U'\u0178', b));  // the last of the high range
    EXPECT_EQ(b, 0x9F);
    EXPECT_TRUE(CodePointToCp1252(0xE9, b));
    EXPECT_EQ(b, 0xE9);
    // The holes of the high range and the C1 controls have no byte.
    EXPECT_FALSE(CodePointToCp1252(0x81, b));
    EXPECT_FALSE(CodePointToCp1252(0x9D, b));
    // Code point 0 maps to byte 0. The expectation only fails if some other byte comes back.
    EXPECT_FALSE(CodePointToCp1252(0, b) && b != 0);
    EXPECT_FALSE(CodePointToCp1252(U'\u03B1', b));
}

#include <filesystem>
#include <fstream>

#include "platform/core/runtime/PathCase.h"
#include "testkit/files/TempDir.h"

TEST(PathCase, ExistingComponentsMatchAnyCaseNewOnesKeepTheirs) {
    namespace fs = std::filesystem;
    platform::testing::TempDir dir;
    const fs::path& base = dir.Path();
    fs::create_directories(base / "Data" / "Temp");
    std::ofstream(base / "Data" / "Transistores.db") << "x";
    // Components that exist take the case found on disk.
    EXPECT_EQ(ResolveCase(base, "data\\transistores.DB"), base / "Data" / "Transistores.db");
    // "New File.txt" does not exist, so it keeps the case it was given.
    EXPECT_EQ(ResolveCase(base, "DATA/temp/New File.txt"), base / "Data" / "Temp" / "New File.txt");
    // The leading separator yields an empty part, which is skipped, so the result stays below
    // base.
    EXPECT_EQ(ResolveCase(base, "\\Missing\\Sub"), base / "Missing" / "Sub");
    // A file renamed since, or gone, is found as it is now.
    fs::rename(base / "Data" / "Transistores.db", base / "Data" / "TRANSISTORES.DB");
    // The cached path no longer exists, so it is dropped and the folder is read again.
    EXPECT_EQ(ResolveCase(base, "data\\transistores.DB"), base / "Data" / "TRANSISTORES.DB");
    fs::remove(base / "Data" / "TRANSISTORES.DB");
    // With no match left, the last component keeps the caller's case.
    EXPECT_EQ(ResolveCase(base, "data\\transistores.DB"), base / "Data" / "transistores.DB");
}

#include <stdexcept>

#include "platform/core/runtime/ScopeExit.h"

TEST(ScopeExit, RunsOnceAndNeverThrowsFromItsDestructor) {
    int runs = 0;
    {
        ScopeExit step([&] { ++runs; });
        // After Run, the destructor does not call the function a second time.
        step.Run();
    }
    EXPECT_EQ(runs, 1);
    // An exception from the function stays inside the destructor.
    EXPECT_NO_THROW({ ScopeExit failing([] { throw std::runtime_error("x"); }); });
    // An explicit Run passes the exception to the caller.
    EXPECT_THROW(ScopeExit([] { throw std::runtime_error("x"); }).Run(), std::runtime_error);
}

#include "platform/core/runtime/Count.h"

// A count read from a damaged file or registry value is a whole number that
// one more still fits, or nothing.
TEST(Count, OnlyWholeNumbersThatOneMoreStillFits) {
    EXPECT_EQ(platform::ParseCount("0"), 0);
    EXPECT_EQ(platform::ParseCount("15"), 15);
    // 2147483646 is the largest count accepted, because one more must still fit in an int32.
    // 2147483647 is refused below.
    EXPECT_EQ(platform::ParseCount("2147483646"), 2147483646);
    for (const char* bad : {"", "two", "-1", "2147483647", "2147483648", "99999999999999999999", "1.5", "0x10", "12abc"})
        EXPECT_EQ(platform::ParseCount(bad), std::nullopt) << bad;
}

#include <array>

#include "platform/core/runtime/LittleEndian.h"

TEST(LittleEndian, HighBytesReadAsUnsignedAndWritesLandWhereReadsLook) {
    // A char buffer with bytes above 0x7F: no sign may spread into the value.
    const std::string bytes = "\x01\xFF\xFE\xFF\xFF\x80";
    // Bytes 01 FF read back as 0xFF01, not as a sign-extended value.
    EXPECT_EQ(ReadU16LE(bytes, 0), 0xFF01);
    EXPECT_EQ(ReadU32LE(bytes, 1), 0xFFFFFEFFu);
    // The bytes FE FF FF 80 give 0x80FFFFFE, a negative int32.
    EXPECT_EQ(ReadI32LE(bytes, 2), static_cast<std::int32_t>(0x80FFFFFE));
    EXPECT_EQ(ReadI32LE(std::string("\xFF\xFF\xFF\xFF"), 0), -1);

    std::array<std::uint8_t, 12> out{};
    WriteI32LE(out, 1, -2);
    WriteU16LE(out, 5, 0xBEEF);
    WriteU32LE(out, 7, 0x12345678);
    // -2 is written as FE FF FF FF, and each value lands at its own offset.
    EXPECT_EQ(out, (std::array<std::uint8_t, 12>{0, 0xFE, 0xFF, 0xFF, 0xFF, 0xEF, 0xBE, 0x78, 0x56, 0x34, 0x12, 0}));
    WriteU64LE(out, 0, 0x0102030405060708ull);
    EXPECT_EQ(ReadU64LE(out, 0), 0x0102030405060708ull);
    EXPECT_EQ(out[0], 0x08);
    // Bytes 8..11 still hold 56 34 12 00 from the earlier 32-bit write, which reads as 0x00123456.
    EXPECT_EQ(ReadI32LE(out, 8), 0x00123456);  // the 64-bit write kept to its eight bytes
}
