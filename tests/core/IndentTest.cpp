/*
 * Tests ComputeIndents, which gives the leading space count of each line from a unit width and a
 * body width. The checks use a table of short programs and their expected counts. The same table
 * is also turned into whole texts with stray blanks, and these must format to those counts through
 * every formatting path and through each line kernel. Out-of-range and zero settings check that
 * counts never go negative and are held at the 1024-space cap.
 */
#include "Indent.h"
#include "VerifyFormat.h"

#include <gtest/gtest.h>

namespace {

// One table row: unit and body are the two settings, and spaces holds one expected count per entry
// of lines.
struct Case {
    const char* name;
    int32_t unit, body;
    std::vector<std::string> lines;
    std::vector<int32_t> spaces;
};

// Copies the lines into a TStringList, the input type that ComputeIndents takes.
std::vector<int32_t> Indents(const std::vector<std::string>& lines, int32_t unit, int32_t body) {
    TStringList list;
    for (const auto& line : lines) list.Add(line);
    return ComputeIndents(list, unit, body);
}

// In "switch in a function", "case 1:" is at 8 and its body at 16, because the case body adds a
// fixed 8 whatever the unit is, as the unit 2 and zero-settings rows also show.
const Case kCases[] = {
    {"function with brace-less bodies", 4, 4,
     {"int g(int x)", "{", "if (x)", "x = 1;", "else", "x = 2;", "{", "int y;", "}", "return x;", "}"},
     {0, 0, 4, 8, 4, 8, 8, 8, 8, 4, 0}},
    {"switch in a function", 4, 4,
     {"void f()", "{", "switch (x)", "{", "case 1:", "a();", "break;", "default:", "b();", "}", "}"},
     {0, 0, 4, 8, 8, 16, 16, 8, 16, 8, 0}},
    {"keyword line ends the case body", 4, 4,
     {"switch (x)", "{", "case 1:", "if (y)", "z();", "break;", "}"},
     {0, 0, 4, 12, 8, 4, 0}},
    {"leading closers and an unclosed brace", 4, 4,
     {"}", "}", "x;", "{", "{", "y;", "}"},
     {0, 0, 0, 0, 8, 8, 8}},
    {"deep nesting", 4, 4,
     {"{", "{", "{", "{", "x;", "}", "}", "}", "}"},
     {0, 8, 12, 16, 16, 16, 12, 8, 0}},
    {"braces at line ends are not counted", 4, 4,
     {"if (x) {", "a();", "} else {", "b();", "}"},
     {0, 4, 0, 0, 0}},
    {"prefix matching", 4, 4,
     {"iffy();", "format();", "elsewhere();", "cases = 1;", "n = 0;"},
     {0, 0, 0, 4, 8}},
    {"empty lines", 4, 4,
     {"{", "if (a)", "", "b();", "", "}"},
     {0, 4, 8, 4, 4, 0}},
    {"keyword lines in a row", 4, 4,
     {"while (x)", "{", "y();", "}", "for (;;)", "if (a)", "b();"},
     {0, 0, 4, 0, 0, 0, 4}},
    {"unit 2 body 6: the brace cancels the body rule", 2, 6,
     {"if (a)", "{", "b();", "}"},
     {0, 0, 2, 0}},
    {"unit 2 body 2: the fixed 8 of a case body", 2, 2,
     {"switch (x)", "{", "case 1:", "{", "b();", "}", "}"},
     {0, 0, 2, 12, 12, 4, 0}},
    {"unit 8 body 8", 8, 8,
     {"void f()", "{", "if (x)", "y;", "}"},
     {0, 0, 8, 16, 0}},
    {"case line after a keyword line gets the body", 4, 4,
     {"if (x)", "case 1:", "a();"},
     {0, 4, 8}},
    {"tokens are case-sensitive, shorter lines match nothing", 4, 4,
     {"If (x)", "y;", "i", "y;", "els", "y;"},
     {0, 0, 0, 0, 0, 0}},
    {"default starts a case body too", 4, 4,
     {"default:", "x;", "case 2:", "y;", "}", "z;"},
     {0, 8, 0, 8, 0, 0}},
    {"no lines", 4, 4, {}, {}},
    // Out-of-range settings: 64-bit arithmetic, never negative, never above the cap.
    {"negative unit gives no negative count", -3, -3,
     {"{", "{", "x;", "if (a)", "b;", "}", "}"},
     {0, 0, 0, 0, 0, 0, 0}},
    {"zero settings", 0, 0,
     {"{", "if (a)", "b;", "case 1:", "c;", "}"},
     {0, 0, 0, 0, 8, 0}},
    {"huge unit is held at the cap", 2147483647, 2147483647,
     {"{", "x;", "{", "if (a)", "b;", "}", "}"},
     {0, 1024, 1024, 1024, 1024, 1024, 0}},
    {"most negative unit", -2147483647 - 1, -2147483647 - 1,
     {"}", "{", "x;", "}"},
     {0, 0, 0, 0}},
};

// Each kCases row runs as its own parameterized test.
class IndentTable : public ::testing::TestWithParam<Case> {};

TEST_P(IndentTable, GivesTheSpacesOfEveryLine) {
    const Case& c = GetParam();
    EXPECT_EQ(c.spaces, Indents(c.lines, c.unit, c.body)) << c.name;
}

// A case as a whole text, its lines messed up, and the text it must give.
std::pair<std::string, std::string> TextOf(const Case& c) {
    std::string input, expected;
    for (size_t i = 0; i < c.lines.size(); ++i) {
        // Two leading spaces and one trailing space are added, so the formatter must strip them
        // before it indents.
        input += "  " + c.lines[i] + " \n";
        // The expected line has exactly the table's count of spaces; the cast assumes the count is
        // not negative, and the table keeps it so.
        expected += std::string(static_cast<size_t>(c.spaces[i]), ' ') + c.lines[i] + "\n";
    }
    return {input, expected};
}

// The same table as whole texts: every path gives each line those spaces.
TEST_P(IndentTable, EveryPathFormatsTheText) {
    const Case& c = GetParam();
    const auto [input, expected] = TextOf(c);
    SCOPED_TRACE(c.name);
    // The row's unit and body become the two formatting settings.
    VerifyFormat(expected, input, {c.unit, c.body});
}

// And through every line kernel, each forced in turn.
TEST_P(IndentTable, EveryKernelFormatsTheText) {
    const Case& c = GetParam();
    const auto [input, expected] = TextOf(c);
    SCOPED_TRACE(c.name);
    VerifyFormatEveryKernel(expected, input, {c.unit, c.body});
}

// Tests are named case0, case1 and so on by index, because row names hold spaces and punctuation
// that gtest test names cannot contain.
INSTANTIATE_TEST_SUITE_P(Rules, IndentTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Indent, EveryCallStartsFresh) {
    const std::vector<std::string> open = {"{", "{", "if (a)"};
    // This call leaves two braces open and an if waiting for its body.
    Indents(open, 4, 4);
    // The next call gets 0 for both lines, so no depth or pending keyword carries over between
    // calls.
    EXPECT_EQ((std::vector<int32_t> {0, 0}), Indents({"x;", "y;"}, 4, 4));
}

} // namespace
