// The diff writer: exact output for small cases, and every diff applied by git apply
// and by patch -p1 gives the formatted text, whatever the line ends.
#include "Reindent.h"
#include "SourceLines.h"
#include "UnifiedDiff.h"

#include "../core/TempDir.h"

#include <gtest/gtest.h>
#include <random>
#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace {

// The diff from `before` to `after`, both given one line (with its end) per element.
std::string Diff(std::vector<std::string_view> before, std::vector<std::string_view> after) {
    return UnifiedDiff("f.c", before, after);
}

TEST(UnifiedDiff, SmallCases) {
    EXPECT_EQ("", Diff({"a\n", "b\n"}, {"a\n", "b\n"}));
    EXPECT_EQ("--- a/f.c\n+++ b/f.c\n@@ -1,2 +1,2 @@\n a\n-b\n+  b\n", Diff({"a\n", "b\n"}, {"a\n", "  b\n"}));
    // A missing final line end.
    EXPECT_EQ("--- a/f.c\n+++ b/f.c\n@@ -1,1 +1,1 @@\n-x\n\\ No newline at end of file\n+x\n",
              Diff({"x"}, {"x\n"}));
    // Line ends only.
    EXPECT_EQ("--- a/f.c\n+++ b/f.c\n@@ -1,2 +1,2 @@\n-a\r\n-b\r\n+a\n+b\n", Diff({"a\r\n", "b\r\n"}, {"a\n", "b\n"}));
    // Lone CRs are no line end for the tools: the CR lines join the next LF line.
    EXPECT_EQ("--- a/f.c\n+++ b/f.c\n@@ -1,1 +1,2 @@\n-a\rb\r\n\\ No newline at end of file\n+a\n+b\n",
              Diff({"a\r", "b\r"}, {"a\n", "b\n"}));
}

TEST(UnifiedDiff, ThreeLinesOfContextAndHunksJoinedAcrossSixOrFewer) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 20; ++i) lines.push_back("l" + std::to_string(i) + "\n");
    std::vector<std::string_view> before(lines.begin(), lines.end()), after = before;
    after[1] = "X2\n";  // line 2
    after[8] = "X9\n";  // 6 unchanged lines later: the same hunk
    after[16] = "X17\n"; // 7 later: a hunk of its own
    EXPECT_EQ("--- a/f.c\n+++ b/f.c\n"
              "@@ -1,12 +1,12 @@\n l1\n-l2\n+X2\n l3\n l4\n l5\n l6\n l7\n l8\n-l9\n+X9\n l10\n l11\n l12\n"
              "@@ -14,7 +14,7 @@\n l14\n l15\n l16\n-l17\n+X17\n l18\n l19\n l20\n",
              Diff(before, after));
}

#ifndef _WIN32 // the round trip runs git apply and patch, POSIX programs
int Shell(const std::string& command) {
    int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Formats `input` with `eol`, diffs, and applies the diff with both tools.
void RoundTrip(const std::string& input, std::string_view eol) {
    const SourceText source = SplitSourceLines(input);
    const Reindented formatted = Reindent(source, {4, 4}, eol);
    std::vector<std::string_view> before, after;
    for (size_t i = 0; i < source.lines.size(); ++i) {
        const SourceLine& line = source.lines[i];
        before.emplace_back(line.text.data(), line.text.size() + line.end.size());
        after.push_back(formatted.Line(i));
    }
    const std::string diff = UnifiedDiff("f.c", before, after);
    ASSERT_EQ(diff.empty(), formatted.text == input);
    if (diff.empty()) return;
    TempDir dir;
    dir.Write("git/f.c", input);
    dir.Write("patch/f.c", input);
    dir.Write("d.patch", diff);
    const std::string root = "'" + dir.Root() + "'";
    ASSERT_EQ(0, Shell("cd " + root + "/git && git apply --whitespace=nowarn ../d.patch 2>../git.err"))
        << testing::PrintToString(input) << diff << dir.Read("git.err");
    EXPECT_EQ(formatted.text, dir.Read("git/f.c")) << testing::PrintToString(input);
    ASSERT_EQ(0, Shell("cd " + root + "/patch && patch -p1 -s < ../d.patch > ../patch.err 2>&1"))
        << testing::PrintToString(input) << diff << dir.Read("patch.err");
    EXPECT_EQ(formatted.text, dir.Read("patch/f.c")) << testing::PrintToString(input);
}
#endif

TEST(UnifiedDiff, GitApplyAndPatchGiveTheFormattedText) {
#ifdef _WIN32
    GTEST_SKIP() << "on Windows: needs git apply and patch, POSIX programs here";
#else
    const std::string fixed[] = {
        "int f()\n{\nreturn 0;\n}\n",  "int f()\r\n{\r\nreturn 0;\r\n}\r\n", "int f()\r{\rreturn 0;\r}\r",
        "a;\r\n{\nb;\r}\n",             "{\nx;\n}",                              "{\r\nx;",
        "  a;\n",                       "a\n\rb\n",
    };
    for (const std::string& input : fixed)
        for (std::string_view eol : {"\n", "\r\n", "\r"}) RoundTrip(input, eol);
    std::mt19937 random(10);
    const std::string alphabet[] = {"{", "}", "if (x)", "a;", " ", "\r", "\n", "\r\n", "\n\r", "\n\n\n\n"};
    for (int round = 0; round < 12; ++round) {
        std::string bytes;
        for (int i = 1 + static_cast<int>(random() % 60); i > 0; --i) bytes += alphabet[random() % std::size(alphabet)];
        RoundTrip(bytes, round % 3 == 0 ? "\r" : round % 3 == 1 ? "\n" : "\r\n");
    }
#endif
}

} // namespace
