// Lines with their own ends, --lines ranges, and the whole-text formatter that
// --lines and --diff use beside the streaming one.
#include "LineRanges.h"
#include "Reindent.h"
#include "SourceLines.h"
#include "StreamFormatter.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// "text|end" per line, ends shown as CRLF/CR/LF/-, lines joined by spaces.
std::string Shape(std::string_view bytes) {
    std::string out;
    SourceText source = SplitSourceLines(bytes);
    for (const SourceLine& line : source.lines) {
        // "-" marks a line with no end, which only the last line can have.
        std::string_view end = line.end == "\r\n" ? "CRLF" : line.end == "\r" ? "CR" : line.end == "\n" ? "LF" : "-";
        out += (out.empty() ? "" : " ") + std::string(line.text) + "|" + std::string(end);
    }
    // " NUL" is added when splitting stopped at a NUL byte.
    return source.stoppedAtNul ? out + " NUL" : out;
}

TEST(SourceLines, EachLineKeepsItsOwnEnd) {
    const std::pair<std::string, std::string_view> cases[] = {
        {"", ""},
        {"a", "a|-"},
        {"a\n", "a|LF"},
        {"a\r\nb\rc\nd", "a|CRLF b|CR c|LF d|-"},
        {"a\n\rb", "a|LF |CR b|-"},
        {"\r\r\n\n", "|CR |CRLF |LF"},
        {std::string("a\r\0\nb", 5), "a|CR NUL"},
        {std::string("a\0b\n", 4), "a|- NUL"},
    };
    for (const auto& [input, shape] : cases) EXPECT_EQ(shape, Shape(input)) << testing::PrintToString(input);
}

TEST(SourceLines, FirstLineEndDecidesAuto) {
    // The first line's end decides even when later lines end differently; with no line end, or no
    // text, it is LF.
    EXPECT_EQ("\r\n", FirstLineEnd(SplitSourceLines("a\r\nb\n")));
    EXPECT_EQ("\r", FirstLineEnd(SplitSourceLines("a\rb\r\n")));
    EXPECT_EQ("\n", FirstLineEnd(SplitSourceLines("a\nb\r\n")));
    EXPECT_EQ("\n", FirstLineEnd(SplitSourceLines("no end")));
    EXPECT_EQ("\n", FirstLineEnd(SplitSourceLines("")));
}

// "ok" or the reason, after adding each range; then the merged ranges.
std::string Ranges(std::initializer_list<std::string_view> texts) {
    LineRanges ranges;
    std::string out;
    for (std::string_view text : texts) {
        // Add gives back a reason when the text is refused, and nothing when it is accepted.
        auto error = ranges.Add(text);
        out += error ? "error: " + *error + "; " : "";
    }
    for (const LineRange& range : ranges.Ranges()) out += std::to_string(range.first) + ":" + std::to_string(range.last) + " ";
    return out;
}

TEST(LineRanges, ParseAndMerge) {
    EXPECT_EQ("3:5 ", Ranges({"3:5"}));
    EXPECT_EQ("1:1 ", Ranges({"1:1"}));
    // Ranges are sorted and merged when they touch: 1:3 and 4:9 join into 1:9, while 12:12 stays
    // apart.
    EXPECT_EQ("1:9 12:12 ", Ranges({"12:12", "4:9", "1:3"}));
    // Overlapping ranges merge too: 2:6 and 4:10 give 2:10.
    EXPECT_EQ("2:10 ", Ranges({"2:6", "4:10"}));
    EXPECT_EQ("error: '5:3' is reversed; ", Ranges({"5:3"}));
    EXPECT_EQ("error: '0:3': lines count from 1; ", Ranges({"0:3"}));
    EXPECT_EQ("error: '3:0': lines count from 1; ", Ranges({"3:0"}));
    EXPECT_EQ("error: '7' is not A:B; ", Ranges({"7"}));
    // Empty sides, letters, signs, a third number and any surrounding space are all refused with
    // the same reason.
    for (std::string_view bad : {":3", "3:", "a:b", "-1:3", "3:+4", "1:2:3", " 1:2", "1:2 "})
        EXPECT_NE(std::string::npos, Ranges({bad}).find("not A:B with line numbers")) << bad;
}

TEST(LineRanges, Contains) {
    LineRanges ranges;
    ranges.Add("3:4");
    ranges.Add("8:8");
    std::string in;
    for (uint64_t line = 1; line <= 10; ++line) in += ranges.Contains(line) ? '1' : '0';
    EXPECT_EQ("0011000100", in);
}

std::string Streamed(const std::string& bytes, IndentSettings settings, std::string_view eol) {
    // No stamp is written, so the output is only the formatted lines, as in Reindent's text.
    StreamFormatter formatter(settings, eol);
    formatter.Feed(bytes);
    formatter.Finish();
    return formatter.Output();
}

TEST(Reindent, WholeTextGivesTheStreamingBytes) {
    std::mt19937 random(2026);
    const std::string alphabet[] = {"{", "}", "if (x)", "else", "case 1:", "default:", "a;", " ", "\t",
                                    "\r", "\n", "\r\n", "\n\r", "\xB3\xCC"};
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        for (int i = static_cast<int>(random() % 50); i > 0; --i) bytes += alphabet[random() % std::size(alphabet)];
        // Every 20th round puts a NUL in the middle, so both formatters must stop at the same
        // place.
        if (round % 20 == 0) bytes.insert(bytes.size() / 2, 1, '\0');
        // Each width runs from 0 to 8, zero included.
        IndentSettings settings {static_cast<int32_t>(random() % 9), static_cast<int32_t>(random() % 9)};
        for (std::string_view eol : {"\r\n", "\n", "\r"})
            ASSERT_EQ(Streamed(bytes, settings, eol), Reindent(SplitSourceLines(bytes), settings, eol).text)
                << testing::PrintToString(bytes);
    }
}

TEST(Reindent, OnlyTheNamedLinesChangeAndTheyKeepTheirPlacesIndent) {
    const std::string input = "int f()\r\n{\r\n  if (a)\r\nb();\r\n     c();\n}\r\n  tail  ";
    LineRanges only;
    only.Add("4:4");
    only.Add("6:100"); // past the end: clipped
    const Reindented out = Reindent(SplitSourceLines(input), {4, 4}, "\r\n", &only);
    EXPECT_EQ("int f()\r\n{\r\n  if (a)\r\n        b();\r\n     c();\n}\r\ntail\r\n", out.text);
    // Seven lines give eight starts.
    ASSERT_EQ(8u, out.starts.size());
    EXPECT_EQ("        b();\r\n", out.Line(3));
    EXPECT_EQ("     c();\n", out.Line(4));
}

TEST(Reindent, LinesOutsideTheRangesStayByteForByte) {
    std::mt19937 random(7);
    const std::string alphabet[] = {"{", "}", "if (x)", "a;", "  ", "\t", "\r", "\n", "\r\n"};
    for (int round = 0; round < 200; ++round) {
        std::string bytes;
        for (int i = static_cast<int>(random() % 40); i > 0; --i) bytes += alphabet[random() % std::size(alphabet)];
        const SourceText source = SplitSourceLines(bytes);
        LineRanges only;
        // The range starts at a line from 1 to 8 and covers up to three more, so it may go past
        // the input's last line.
        const uint64_t first = 1 + random() % 8;
        only.Add(std::to_string(first) + ":" + std::to_string(first + random() % 4));
        const Reindented out = Reindent(source, {4, 4}, "\n", &only);
        const Reindented all = Reindent(source, {4, 4}, "\n");
        for (size_t i = 0; i < source.lines.size(); ++i) {
            // An untouched line must equal its text followed by its own line end.
            const std::string original = std::string(source.lines[i].text) + std::string(source.lines[i].end);
            // Contains counts from 1 while i counts from 0.
            ASSERT_EQ(only.Contains(i + 1) ? all.Line(i) : original, out.Line(i)) << testing::PrintToString(bytes) << i;
        }
    }
}

} // namespace
