/*
 * Tests the shared text routines through gtest, one case per family: the four trims, blankness and
 * ASCII case, case-ignoring order, and the integer and decimal readers. Each case pairs texts that
 * must read with texts that must be refused, picked where the routines' rules differ. A routine
 * that took over a neighbour's rule would fail here.
 */
#include <gtest/gtest.h>

#include "platform/core/runtime/Text.h"

#include <cmath>

using namespace platform;

TEST(Text, EachTrimTakesOffOnlyItsOwnCharacters) {
    // The text starts with 0x01 and ends with 0x1F, both below the space, with CR, LF, tabs and
    // spaces inside those ends; 0x7F lies above the space, so TrimControls keeps it as the last
    // byte.
    const std::string s = "\x01\r\n\t  a \tb\x7F \t\r\n\x1F";
    EXPECT_EQ(TrimControls(s), "a \tb\x7F");
    EXPECT_EQ(TrimWhitespace(s), s) << "a control character at either end stops it";
    EXPECT_EQ(TrimWhitespace(" \t\r\nname\r\n"), "name");
    EXPECT_EQ(TrimBlanks(" \tkey = v \t"), "key = v");
    // TrimBlanks takes only spaces and tabs, so the CR and LF at the ends stay.
    EXPECT_EQ(TrimBlanks("\rkey\n"), "\rkey\n");
    EXPECT_EQ(TrimSpaces("  BC547  "), "BC547");
    // A tab stops TrimSpaces, so only the trailing space goes.
    EXPECT_EQ(TrimSpaces("\tBC547 "), "\tBC547");
    // Bytes of multi-byte characters are above the space: never trimmed.
    EXPECT_EQ(TrimControls(" \xC3\xA3\xA0 "), "\xC3\xA3\xA0");
    // Every trim takes an empty or an all-space text to empty, the case where the two trimmed ends
    // meet.
    for (auto trim : {TrimSpaces, TrimBlanks, TrimWhitespace, TrimControls}) {
        EXPECT_EQ(trim(""), "");
        EXPECT_EQ(trim("   "), "");
    }
}

TEST(Text, BlankAndAsciiCase) {
    EXPECT_TRUE(IsBlank(""));
    EXPECT_TRUE(IsBlank(" \t\r\n"));
    // 0x01 is trimmed by TrimControls but is not blank: IsBlank knows only space, tab, CR and LF.
    EXPECT_FALSE(IsBlank(" \x01 "));
    EXPECT_FALSE(IsBlank(" x"));
    // The bytes C3 A3 of a UTF-8 character pass unchanged while the ASCII letters around them are
    // mapped.
    EXPECT_EQ(AsciiUpper("c:\\Program files\\n\xC3\xA3o"), "C:\\PROGRAM FILES\\N\xC3\xA3O");
    EXPECT_EQ(AsciiLower("DATA\\Vorel.INI \xC3\x83"), "data\\vorel.ini \xC3\x83");
    EXPECT_EQ(AsciiUpper('z'), 'Z');
    EXPECT_EQ(AsciiLower('@'), '@');
}

TEST(Text, NamesSortIgnoringCaseWithHighBytesLast) {
    EXPECT_TRUE(LessIgnoringCase("apple", "Banana"));
    EXPECT_FALSE(LessIgnoringCase("Banana", "apple"));
    EXPECT_FALSE(LessIgnoringCase("README", "readme"));
    EXPECT_FALSE(LessIgnoringCase("readme", "README"));
    // Equal up to the shorter text, the shorter sorts first.
    EXPECT_TRUE(LessIgnoringCase("abc", "ABCD"));
    // '_' lies between the upper and the lower letters: the lowered text decides.
    EXPECT_TRUE(LessIgnoringCase("_", "Z"));
    EXPECT_TRUE(LessIgnoringCase("zeta", "\xC3\xA1gua")) << "a byte over 0x7F sorts after ASCII";
}

TEST(Text, IntegersAreWholeDecimalNumbersThatFit) {
    EXPECT_EQ(ParseInteger("42"), 42);
    EXPECT_EQ(ParseInteger(" -7"), -7);
    EXPECT_EQ(ParseInteger("+2147483647"), 2147483647);
    EXPECT_EQ(ParseInteger("-2147483648"), INT32_MIN);
    // A leading blank is allowed but a trailing one is not; "2147483648" is one past the 32-bit
    // maximum, and neither hex nor an exponent is read.
    for (const char* bad : {"", " ", "-", "12x", "12 ", "0x10", "2147483648", "1e3"})
        EXPECT_FALSE(ParseInteger(bad).has_value()) << bad;
    EXPECT_EQ(ParseInteger64("9000000000"), 9000000000LL);
    // Twenty nines lie past the 64-bit maximum of about 9.22e18.
    EXPECT_FALSE(ParseInteger64("99999999999999999999").has_value());
}

// Twenty digits are 2^64 + 5: a reader that let its sum wrap would take them for 5.
TEST(Text, NumbersPastSixtyFourBitsAreRefusedNotWrapped) {
    for (const char* wraps : {"18446744073709551621", "-18446744073709551621"}) {
        EXPECT_FALSE(ParseInteger(wraps).has_value()) << wraps;
        EXPECT_FALSE(ParseInteger64(wraps).has_value()) << wraps;
        EXPECT_FALSE(ParseDecimalOrDollarHex(wraps).has_value()) << wraps;
        EXPECT_FALSE(ParseDecimalOrHexBits(wraps).has_value()) << wraps;
    }
    // These hexadecimal texts are also 2^64 + 5, written as a 1, fifteen zeros and a 5.
    EXPECT_FALSE(ParseDecimalOrDollarHex("$10000000000000005").has_value());
    EXPECT_FALSE(ParseDecimalOrHexBits("0x10000000000000005").has_value());
}

TEST(Text, DecimalsReadWithAPointWholeOrNotAtAll) {
    const std::pair<const char*, double> good[] = {
        {"1.5", 1.5}, {" -2.5E3 ", -2500}, {"+7", 7}, {".5", 0.5}, {"45.", 45}, {"\t1e-5\r\n", 1e-5}};
    for (const auto& [text, value] : good) EXPECT_EQ(ParseDecimal(text), value) << text;
    EXPECT_EQ(ParseDecimal("-INF"), -HUGE_VAL);
    // A decimal comma, a doubled sign, a space after the sign and "1e999", which overflows a
    // double, are all refused.
    for (const char* bad : {"", " ", "1,5", "1.5x", "+-7", "++7", "0x10", "1.2.3", "1e999", "- 1"})
        EXPECT_FALSE(ParseDecimal(bad).has_value()) << bad;
}

// Page numbers and translation-file numbers follow two different rules; the
// texts where they part show each keeps its own.
TEST(Text, DollarHexAndHexBitsIntegersKeepTheirOwnRules) {
    EXPECT_EQ(ParseDecimalOrDollarHex("-42"), -42);
    EXPECT_EQ(ParseDecimalOrDollarHex("$1F"), 31);
    for (const char* bad : {"", "+", "12a", "99999999999999999999999", "2147483648"})
        EXPECT_FALSE(ParseDecimalOrDollarHex(bad).has_value()) << bad;
    EXPECT_EQ(ParseDecimalOrDollarHex("-2147483648"), INT32_MIN);

    // In each of these texts the two rules part: a leading space, an "0x" prefix, and hexadecimal
    // past the 32-bit maximum, which only ParseDecimalOrHexBits reads as 32 bits.
    const std::pair<const char*, std::optional<std::int32_t>> parted[] = {
        {" 12", 12}, {"0x1f", 31}, {"$FFFFFFFF", -1}, {"$80000000", INT32_MIN}};
    for (const auto& [text, hexBits] : parted) {
        EXPECT_FALSE(ParseDecimalOrDollarHex(text).has_value()) << text;
        EXPECT_EQ(ParseDecimalOrHexBits(text), hexBits) << text;
    }
    // A minus sign before '$' negates the hexadecimal value.
    EXPECT_EQ(ParseDecimalOrHexBits("-$10"), -16);
    // "-$FFFFFFFF" is refused because a negative hexadecimal number is not read as bits and
    // -4294967295 does not fit; "$100000000" needs 33 bits.
    for (const char* bad : {"", "0x", "$", "12 ", "2147483648", "-$FFFFFFFF", "$100000000", "x4"})
        EXPECT_FALSE(ParseDecimalOrHexBits(bad).has_value()) << bad;
}
