// The ASCII rules shared by every reader of the program's text: letter case
// and decimal numbers, wide and narrow alike.
#include "core/ascii_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

TEST(AsciiText, LowerAsciiChangesOnlyAsciiCapitals) {
    EXPECT_EQ(LowerAscii(std::string("AZaz@[`{09.EXE")), "azaz@[`{09.exe");
    EXPECT_EQ(LowerAscii(std::wstring(L"AZ@[\u00c9\u0130\uff21Setup")), L"az@[\u00c9\u0130\uff21setup");
    EXPECT_EQ(LowerAscii(L'Q'), L'q');
    EXPECT_EQ(LowerAscii('q'), 'q');
}

TEST(AsciiText, StartsWithNoCase) {
    const struct {
        const char* text;
        const char* prefix;
        bool starts;
    } cases[] = {
        {"HTTPS://x", "https://", true},
        {"Http://x", "http://", true},
        {"http:/", "http://", false},
        {"", "http://", false},
        {"abc", "", true},
        {"xhttp://", "http://", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StartsWithNoCase(std::string(c.text), c.prefix), c.starts) << c.text;
        EXPECT_EQ(StartsWithNoCase(Wide(c.text), Wide(c.prefix).c_str()), c.starts) << c.text;
    }
}

TEST(AsciiText, WhiteSpaceAndHexDigits) {
    for (char c : std::string(" \t\n\v\f\r")) {
        EXPECT_TRUE(IsAsciiSpace(c)) << int(c);
        EXPECT_TRUE(IsAsciiSpace(static_cast<wchar_t>(c))) << int(c);
    }
    for (char c : std::string("\x1f!0a\xa0")) EXPECT_FALSE(IsAsciiSpace(c)) << int(c);
    EXPECT_FALSE(IsAsciiSpace(L'\u3000'));  // the ideographic space is not ASCII
    const struct {
        char c;
        int value;
    } digits[] = {{'0', 0},  {'9', 9},  {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15},   {'g', -1},
                  {'G', -1}, {'/', -1}, {':', -1}, {'@', -1}, {'`', -1}, {'\xC3', -1}};
    for (const auto& d : digits) EXPECT_EQ(HexDigitValue(d.c), d.value) << d.c;
}

// One rule for config.ini values, the cloud answer's code, the catalogue's
// code and the parts of a version.
TEST(AsciiText, ReadDecimalAsWtoiReadsIt) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"42", 42},
        {"-1920", -1920},
        {"  17", 17},
        {"+5", 5},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"+-3", 0},
        {"- 3", 0},
        {"0x10", 0},
        {"3.7", 3},
        {"\t\n\v\f\r 8", 8},
        {"\"1\"", 0},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"99999999999", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-2147483649", -2147483647 - 1},
        {"-99999999999999999999", -2147483647 - 1},
        {"000000000000000000000000000007", 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadDecimal(std::string(c.text)), c.value) << c.text;
        EXPECT_EQ(ReadDecimal(Wide(c.text)), c.value) << c.text;
    }
    // From a position inside the text.
    EXPECT_EQ(ReadDecimal(std::string("\"code\": -7,"), 7), -7);
    EXPECT_EQ(ReadDecimal(std::wstring(L"\"code\":1"), 7), 1);
    EXPECT_EQ(ReadDecimal(std::wstring(L"ab"), 5), 0);
    // Digits of other scripts are not decimal digits here.
    EXPECT_EQ(ReadDecimal(std::wstring(L"\uff11")), 0);
}

}  // namespace
