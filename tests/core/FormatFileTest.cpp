/*
 * Checks the line-list reference formatter byte for byte against fixed expected text, with its
 * output lines ended by CR LF and a four-line stamp at the start. The stamp's characters follow
 * the system code page and its time comes from the injected clock. Body checks and strips that
 * stamp so that each fixture compares only the formatted lines. The fixtures cover each line-end
 * style, truncation at NUL, a BOM, the width settings, reformatting of earlier output and an
 * unreadable path.
 */
#include "Exceptions.h"
#include "ReferenceFormat.h"
#include "Stamp.h"
#include "StreamFormatter.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

const TDateTime kWhen {2012, 2, 3, 14, 5, 9};
TDateTime FixedClock() { return kWhen; }

// The stamp as UTF-8 bytes: three comment lines and a blank line, each ended by CR LF, with the
// time taken from kWhen.
const std::string kUtf8Stamp =
    "//Quolmar  程序设计：Varnesh\r\n"
    "//有建议请联系  indent@quolmar.example\r\n"
    "//2012.02.03.14.05.09，Quolmar\r\n"
    "\r\n";

class FormatFile : public ::testing::Test {
protected:
    void SetUp() override { SetSystemCodePage(CodePage::Utf8); }

    std::string Format(const std::string& bytes, IndentSettings settings = {}) {
        return ReferenceFormatFile(dir.Write("src.c", bytes), settings, FixedClock);
    }
    // The formatted text without its stamp lines.
    std::string Body(const std::string& bytes, IndentSettings settings = {}) {
        std::string text = Format(bytes, settings);
        // EXPECT rather than ASSERT: on a mismatch the test still goes on and compares the rest.
        EXPECT_EQ(kUtf8Stamp, text.substr(0, kUtf8Stamp.size()));
        return text.substr(kUtf8Stamp.size());
    }
    TempDir dir;
};

TEST_F(FormatFile, FourLinesGiveEightWithStamp) {
    EXPECT_EQ(kUtf8Stamp + "int main()\r\n{\r\n    return 0;\r\n}\r\n",
              Format("int main()\n{\nreturn 0;\n}\n"));
}

TEST_F(FormatFile, ByteFixtures) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"{\nx;\n}", "{\r\n    x;\r\n}\r\n"},            // no final line end
        {"{\rx;\r}\r", "{\r\n    x;\r\n}\r\n"},         // CR only
        {"{\r\nx;\r\n}\r\n", "{\r\n    x;\r\n}\r\n"},   // CR LF
        {"{\n\rx;\n\r}", "{\r\n    \r\n    x;\r\n    \r\n}\r\n"}, // LF CR: two line ends
        {std::string("{\nx;\0\n}\n", 8), "{\r\n    x;\r\n"},       // stops at NUL
        {"\xEF\xBB\xBF{\nx;\n}\n", "\xEF\xBB\xBF{\r\nx;\r\n}\r\n"}, // a BOM hides the brace
        {"\t{ \t\n\t\tint\ta; \t\n}\t\n", "{\r\n    int\ta;\r\n}\r\n"},
        {"f()\n{\n  a;\n \t \n  b;\n}\n", "f()\r\n{\r\n    a;\r\n    \r\n    b;\r\n}\r\n"},
        {"  \xB3\xCC\xD0\xF2  \n", "\xB3\xCC\xD0\xF2\r\n"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(out, Body(in)) << testing::PrintToString(in);
}

TEST_F(FormatFile, WidthSettingsApply) {
    // With {2, 2}, "b;" after "if (a)" and "c;" inside the braces both get 2 spaces.
    EXPECT_EQ("if (a)\r\n  b;\r\n{\r\n  c;\r\n}\r\n", Body("if (a)\nb;\n{\nc;\n}\n", {2, 2}));
}

TEST_F(FormatFile, StampLinesOfAnEarlierRunAreFormattedLikeOtherLines) {
    std::string once = Format("{\nx;\n}\n");
    // Feeding output back in makes the old stamp lines ordinary input at depth 0, so they come
    // through unchanged under a new stamp.
    std::string twice = Format(once);
    EXPECT_EQ(kUtf8Stamp + once, twice);
}

TEST_F(FormatFile, GbkSystemGetsTheGbkStampBytes) {
    SetSystemCodePage(CodePage::Gbk);
    const std::string gbkStamp =
        "//Quolmar  \xB3\xCC\xD0\xF2\xC9\xE8\xBC\xC6\xA3\xBAVarnesh\r\n"
        "//\xD3\xD0\xBD\xA8\xD2\xE9\xC7\xEB\xC1\xAA\xCF\xB5  indent@quolmar.example\r\n"
        "//2012.02.03.14.05.09\xA3\xACQuolmar\r\n"
        "\r\n";
    // The input has no line end, yet the output line still gets CR LF.
    EXPECT_EQ(gbkStamp + "x;\r\n", Format("x;"));
}

TEST_F(FormatFile, UnreadablePathRaisesOpenError) {
    const std::string path = dir.Path("missing.c");
    try {
        ReferenceFormatFile(path, {}, FixedClock);
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ("Cannot open file " + path, e.Message());
    }
}

TEST(TimeStamp, NineteenCharacters) {
    // Each field is zero-padded to two digits, with the year at four: 4 + 5 × 3 = 19 characters.
    EXPECT_EQ("2012.02.03.14.05.09", TimeStampText(kWhen));
}

} // namespace
