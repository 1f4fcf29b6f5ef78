// The labels' and the selector's codec gives back every byte string, in both code pages.
#include "CodePage.h"
#include "PaneCodec.h"
#include "RandomBytes.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// Random bytes without NUL, biased towards what breaks codecs: line-end bytes,
// lead bytes, the UTF-8 of the characters the widget alters and of the escape range.
std::string RandomBytes(std::mt19937& rng, size_t maxLength) {
    static const std::vector<std::string> pieces = {
        "\r", "\n", "\r\n", "\n\r", "\xA0", "\xC2\xA0", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xEF\xB7\x90",
        "\xEF\x9C\x80", "\xEF\x9F\xBF", "\xB3\xCC", "\x81", "\xFE\xFE", "\xFF", "\x80", "\xED\xA0\x80",
        "\xF0\x9F\x98\x80", "\xF4\x90\x80\x80", "\xC0\xAF", "\xE4\xBD\xA0", "\t", " ", "a",
    };
    return ::RandomBytes(rng, maxLength, pieces, 1);
}

class PaneRoundTrip : public ::testing::TestWithParam<CodePage> {
protected:
    void SetUp() override { SetSystemCodePage(GetParam()); }
    void TearDown() override { SetSystemCodePage(CodePage::Utf8); }
};

TEST_P(PaneRoundTrip, CodecGivesBackEveryByteString) {
    std::mt19937 rng(20120203);
    for (int i = 0; i < 20000; ++i) {
        const std::string bytes = RandomBytes(rng, 40);
        ASSERT_EQ(EncodePane(DecodePane(bytes, GetParam()), GetParam()), bytes) << ::testing::PrintToString(bytes);
    }
}

TEST_P(PaneRoundTrip, CodecGivesBackEveryBytePair) {
    for (int a = 1; a < 256; ++a)
        for (int b = 1; b < 256; ++b) {
            const std::string bytes = {char(a), char(b)};
            ASSERT_EQ(EncodePane(DecodePane(bytes, GetParam()), GetParam()), bytes) << a << " " << b;
        }
}

INSTANTIATE_TEST_SUITE_P(BothCodePages, PaneRoundTrip, ::testing::Values(CodePage::Utf8, CodePage::Gbk),
                         [](const auto& info) { return info.param == CodePage::Gbk ? "Gbk" : "Utf8"; });

// Text is shown decoded in the system code page; CR LF is a line break.
TEST(PaneDisplay, ShowsCharactersOfTheCodePage) {
    EXPECT_EQ(DecodePane("\xB3\xCC\xD0\xF2\r\nx", CodePage::Gbk), QString::fromUtf8("程序\nx"));
    EXPECT_EQ(DecodePane("\xE7\xA8\x8B\xE5\xBA\x8F\r\nx", CodePage::Utf8), QString::fromUtf8("程序\nx"));
    EXPECT_EQ(DecodePane("a\rb", CodePage::Utf8), QString("a") + QChar(0xF70D) + "b");
    EXPECT_EQ(DecodePane("\xFF", CodePage::Gbk), QString(QChar(0xF7FF)));
    EXPECT_EQ(DecodePane("\x80", CodePage::Gbk), QString::fromUtf8("€")); // code page 936's single 0x80
    EXPECT_EQ(EncodePane(QString::fromUtf8("€"), CodePage::Gbk), "\x80");
    // A character the user types that the code page lacks becomes '?'.
    EXPECT_EQ(EncodePane(QString::fromUtf8("a😀é"), CodePage::Gbk), "a?\xA8\xA6");
}

} // namespace
