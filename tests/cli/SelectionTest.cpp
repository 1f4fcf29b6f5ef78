// Which names a walk takes, --files-from lists, and the stamp's reproducible time.
#include "FileList.h"
#include "Selection.h"
#include "StampTime.h"

#include "../core/Environment.h"

#include <gtest/gtest.h>

namespace {

// Matching looks only at the last extension and is case-sensitive: "x.y.cpp" is taken, "a.C" is
// not. A bare ".c" with nothing before the dot is not taken.
TEST(Selection, DefaultExtensions) {
    Selection selection;
    for (const char* name : {"a.c", "a.h", "a.cc", "a.cpp", "a.cxx", "a.c++", "a.hh", "a.hpp", "a.hxx", "a.h++",
                             "a.inl", "a.ipp", "x.y.cpp"})
        EXPECT_TRUE(selection.Takes(name)) << name;
    for (const char* name : {"a.C", "a.CPP", "a.cs", "a.hpp~", "Makefile", "a.txt", ".c", "c"})
        EXPECT_FALSE(selection.Takes(name)) << name;
}

TEST(Selection, ExtensionListReplacesTheDefault) {
    Selection selection;
    // A missing leading dot is added. The list then replaces the default set, so "a.h" is no
    // longer taken.
    selection.extensions = ParseExtensions("c,.ino,tpp");
    EXPECT_EQ((std::vector<std::string> {".c", ".ino", ".tpp"}), selection.extensions);
    EXPECT_TRUE(selection.Takes("a.ino"));
    EXPECT_FALSE(selection.Takes("a.h"));
    // An empty list, an empty entry or a lone "." throws invalid_argument.
    for (const char* bad : {"", ",", "c,,h", "c,", "."}) EXPECT_THROW(ParseExtensions(bad), std::invalid_argument) << bad;
}

TEST(Selection, ExcludeTakesGitignorePatternsFromTheRoot) {
    Selection selection;
    // A pattern without a slash matches a name at any depth ("build" matches src/build). One with
    // a slash is anchored at the root ("src/gen" misses x/src/gen/g.c). A leading slash anchors
    // too. Excluding a folder excludes everything under it.
    for (const char* pattern : {"build", "*_gen.c", "src/third_party/*", "src/gen", "**/tmp/**", "docs/", "/top.c"})
        selection.excludes.Add(pattern);
    const std::pair<const char*, bool> cases[] = {
        {"build", true},          {"src/build", true},          {"src/build/", true},      {"a_gen.c", true},
        {"src/x/a_gen.c", true},  {"src/third_party/z", true},  {"src/third_party/z/y.c", true},
        {"src/gen/g.c", true},    {"src/gen", true},            {"a/tmp/b/c.c", true},     {"docs/a.c", true},
        {"top.c", true},          {"src/top.c", false},         {"builder", false},        {"src/a.c", false},
        {"third_party/z", false}, {"x/src/gen/g.c", false},     {"src/generic.c", false},
    };
    for (const auto& [path, excluded] : cases) EXPECT_EQ(excluded, selection.Excludes(path, false)) << path;
    // The second argument says whether the path is a folder, and "docs/" only matches when it is.
    EXPECT_FALSE(selection.Excludes("docs", false)) << "docs/ names folders only";
    EXPECT_TRUE(selection.Excludes("docs", true));
}

TEST(IgnoreRules, TheLastMatchingLineWinsAndGlobsStayWithinANameUnlessDoubled) {
    IgnoreRules rules;
    // "# generated" is a comment, so "generated" gets no verdict. "!keep.gen.c" comes after
    // "*.gen.c" and wins. "\#" matches a literal '#'. The trailing CR of the last line is dropped.
    rules.AddLines("# generated\n*.gen.c\n!keep.gen.c\n\\#odd.c\nlib/**/x.c\n  \nsrc/[a-c]?.c\r\n");
    const std::pair<const char*, IgnoreRules::Verdict> cases[] = {
        {"a.gen.c", IgnoreRules::Verdict::Ignored},  {"d/a.gen.c", IgnoreRules::Verdict::Ignored},
        {"keep.gen.c", IgnoreRules::Verdict::Kept},  {"#odd.c", IgnoreRules::Verdict::Ignored},
        {"lib/x.c", IgnoreRules::Verdict::Ignored},  {"lib/a/b/x.c", IgnoreRules::Verdict::Ignored},
        {"src/b1.c", IgnoreRules::Verdict::Ignored}, {"src/d1.c", IgnoreRules::Verdict::None},
        {"src/b/1.c", IgnoreRules::Verdict::None},   {"generated", IgnoreRules::Verdict::None},
    };
    for (const auto& [path, verdict] : cases) EXPECT_EQ(verdict, rules.Match(path, false)) << path;
    EXPECT_TRUE(GlobMatches("a*b", "axxb"));
    EXPECT_FALSE(GlobMatches("a*b", "a/b"));
    EXPECT_TRUE(GlobMatches("**", "a/b/c"));
    EXPECT_TRUE(GlobMatches("a/**/b", "a/b"));
    EXPECT_FALSE(GlobMatches("[", "a")) << "a malformed class matches itself only";
    EXPECT_TRUE(GlobMatches("[", "["));
    EXPECT_TRUE(IsHiddenName(".git"));
    EXPECT_FALSE(IsHiddenName("git"));
}

// The names, joined by '|', or "error: ...".
std::string List(std::string_view bytes, bool nul) {
    std::vector<std::string> names;
    // ParseFileList returns an error message, or nothing and fills names.
    if (auto error = ParseFileList(bytes, nul, names)) return "error: " + *error;
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "" : "|") + name;
    return out;
}

TEST(FileList, LinesOrNulSeparated) {
    EXPECT_EQ("a.c|b c.h|d", List("a.c\nb c.h\n\nd", false));
    // Only one CR before each newline is removed, and a last line without a newline loses its CR
    // too. Empty lines give no name.
    EXPECT_EQ("a.c|b.c\r|c.c", List("a.c\r\nb.c\r\r\nc.c\r", false)) << "one CR of each line goes";
    EXPECT_EQ("a.c\r", List(std::string("a.c\r\0", 5), true)) << "not with -0";
    // With -0, a newline and a leading space stay part of the name, and an empty entry is dropped.
    EXPECT_EQ("a.c|with\nnewline.c| lead", List(std::string("a.c\0with\nnewline.c\0\0 lead\0", 26), true));
    EXPECT_EQ("", List("", false));
    // In line mode, a NUL byte is refused instead of being read into a name.
    EXPECT_EQ("error: holds a NUL byte (use -0 for a NUL-separated list)", List(std::string("a.c\0b.c\0", 8), false));
}

TEST(StampTime, SourceDateEpochInUtc) {
    const std::pair<const char*, const char*> cases[] = {
        {"0", "1970.01.01.00.00.00"},
        {"1328768895", "2012.02.09.06.28.15"},
        {"253402300799", "9999.12.31.23.59.59"},
    };
    for (const auto& [value, stamp] : cases) {
        EpochTime t = ParseSourceDateEpoch(value);
        ASSERT_TRUE(t.when) << value << t.error;
        EXPECT_EQ(stamp, FormatDateTime("yyyy.mm.dd.hh.nn.ss", *t.when)) << value;
    }
    // The parser takes digits only: no sign, no space, no fraction. The last accepted value is the
    // final second of year 9999, and one more is rejected along with anything that overflows.
    for (const char* bad : {"", "x", "12x", "-1", " 5", "1.5", "253402300800", "99999999999999999999"})
        EXPECT_FALSE(ParseSourceDateEpoch(bad).when) << bad;
}

TEST(StampTime, MalformedVariableIsAnError) {
    EnvironmentVariable epoch("SOURCE_DATE_EPOCH", "yesterday");
    EXPECT_THROW(StampTime(), std::invalid_argument);
    epoch.Set("86400");
    // 86400 seconds is one day, so the stamp is the start of 2 January 1970.
    EXPECT_EQ("1970.01.02.00.00.00", FormatDateTime("yyyy.mm.dd.hh.nn.ss", StampTime()));
}

} // namespace
