// The streaming formatter and the line-list path must give the same bytes for
// every input, however it is cut into chunks.
#include "CodePage.h"
#include "FormatFile.h"
#include "StreamFormatter.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <random>

namespace {

const TDateTime kWhen {2012, 2, 3, 14, 5, 9};

std::string Streamed(const std::string& bytes, IndentSettings settings, size_t chunk) {
    StreamFormatter formatter(settings, "\r\n");
    formatter.WriteStamp(kWhen);
    for (size_t at = 0; at < bytes.size(); at += chunk)
        if (!formatter.Feed(std::string_view(bytes).substr(at, chunk))) break;
    formatter.Finish();
    return formatter.Output();
}

TEST(StreamFormatter, MatchesTheLineListPathOnRandomInput) {
    SetSystemCodePage(CodePage::Utf8);
    TempDir dir;
    std::mt19937 random(12345);
    const std::string alphabet[] = {"{", "}", "if (x)", "for", "else", "while", "switch", "case 1:",
                                    "default:", "a;", " ", "\t", "\r", "\n", "\r\n", "\n\r", "\xB3\xCC"};
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        int pieces = static_cast<int>(random() % 60);
        for (int i = 0; i < pieces; ++i) bytes += alphabet[random() % std::size(alphabet)];
        if (round % 25 == 0) bytes.insert(bytes.size() / 2, 1, '\0');
        IndentSettings settings {static_cast<int32_t>(random() % 9), static_cast<int32_t>(random() % 9)};
        std::string expected = FormatSourceText(dir.Write("r.c", bytes), settings, [] { return kWhen; });
        for (size_t chunk : {size_t {1}, size_t {2}, size_t {3}, size_t {7}, size_t {4096}})
            ASSERT_EQ(expected, Streamed(bytes, settings, chunk)) << testing::PrintToString(bytes);
    }
}

TEST(StreamFormatter, LineEndChoice) {
    StreamFormatter formatter({4, 4}, "\n");
    formatter.Feed("{\r\nx;\r\n}");
    formatter.Finish();
    EXPECT_EQ("{\n    x;\n}\n", formatter.Output());
}

} // namespace
