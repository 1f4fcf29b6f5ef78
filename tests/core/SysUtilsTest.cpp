/*
 * Checks the text-to-number conversion, trimming, date formatting, clock and file-name helpers
 * against fixed tables of inputs and expected outputs. Convert turns a refused text into an empty
 * optional instead of an exception, so each table is checked in one loop that compares optionals.
 */
#include "Exceptions.h"
#include "SysUtils.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

std::optional<int32_t> Convert(const std::string& text) {
    try {
        return StrToInt(text);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

// A leading '$', 'x', 'X' or '0x' means hexadecimal, and hex values past 31 bits wrap into
// negatives: "$FFFFFFFF" gives -1 and "$80000000" the smallest int32.
TEST(StrToInt, AcceptedForms) {
    const std::pair<const char*, int32_t> cases[] = {
        {"$10", 16}, {" 7", 7}, {"+5", 5}, {"x1F", 31}, {"X1f", 31}, {"0x1F", 31},
        {"0X7fffffff", 2147483647}, {"$FFFFFFFF", -1}, {"$80000000", -2147483647 - 1},
        {"-2147483648", -2147483647 - 1}, {"2147483647", 2147483647}, {"0", 0}, {"-0", 0},
        {"007", 7}, {"   -3", -3}, {"$000000001", 1}, {"4", 4},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(std::optional<int32_t>(value), Convert(text)) << text;
}

// Leading spaces are skipped but a leading tab is not, and trailing blanks are refused; nine
// significant hex digits ("$123456789") are refused while leading zeros ("$000000001") are not.
TEST(StrToInt, RefusedForms) {
    const char* cases[] = {
        "", "  ", "7 ", "4.5", "-", "+", "$", "-$1", "0x", "2147483648", "1e3", "$123456789",
        "\t7", "-2147483649", "+x1", "$G", "0x-1", "7a", "--1", "99999999999999999999",
    };
    for (const char* text : cases) EXPECT_EQ(std::nullopt, Convert(text)) << '"' << text << '"';
}

TEST(StrToInt, ErrorNamesTheText) {
    try {
        StrToInt("4.5");
        FAIL();
    } catch (const EConvertError& e) {
        // The message carries the refused text in single quotes.
        EXPECT_NE(std::string::npos, e.Message().find("'4.5'"));
    }
}

// Every byte from 0 to 32, NUL included, goes at each end; inner ones stay, as do 0x7F and bytes
// above 127.
TEST(Trim, RemovesCodesUpTo32AtBothEndsOnly) {
    const std::pair<std::string, std::string> cases[] = {
        {"  a b  ", "a b"}, {"\t\r\n\x01x\x1f ", "x"}, {"", ""}, {" \t ", ""},
        {"a\tb", "a\tb"}, {"\xA1\xA1x\xA1", "\xA1\xA1x\xA1"}, {"\x7f", "\x7f"},
        {std::string("\0a\0", 3), "a"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(out, Trim(in)) << in;
}

TEST(FormatDateTime, TheStampPattern) {
    EXPECT_EQ("2012.02.03.14.05.09", FormatDateTime("yyyy.mm.dd.hh.nn.ss", {2012, 2, 3, 14, 5, 9}));
    // Years are padded to four digits, the other fields to two: year 999 prints as "0999".
    EXPECT_EQ("0999.12.31.00.00.00", FormatDateTime("yyyy.mm.dd.hh.nn.ss", {999, 12, 31, 0, 0, 0}));
}

TEST(Now, IsAPlausibleLocalTime) {
    TDateTime t = Now();
    EXPECT_GE(t.Year, 2024);
    EXPECT_TRUE(t.Month >= 1 && t.Month <= 12 && t.Day >= 1 && t.Day <= 31);
    // Up to 60 seconds allows for a leap second.
    EXPECT_TRUE(t.Hour >= 0 && t.Hour <= 23 && t.Minute <= 59 && t.Second <= 60);
}

TEST(ExtractFileName, TextAfterTheLastSlash) {
    EXPECT_EQ("main.cpp", ExtractFileName("/src/a/main.cpp"));
    EXPECT_EQ("main.cpp", ExtractFileName("main.cpp"));
    EXPECT_EQ("", ExtractFileName("/src/"));
    // Only '/' separates, so a backslash stays part of the name.
    EXPECT_EQ("a\\b.c", ExtractFileName("/x/a\\b.c"));
}

} // namespace
