// Line ends through the real executable: every input style in every mode.
#include "RunCli.h"

namespace {

// One line-end style of input, with the text the formatter gives for it when --eol is left at its
// default.
struct Style {
    const char* name;
    std::string input, formatted; // formatted with the default --eol=auto
};

// In the mixed case the first end is CRLF and every end comes out CRLF; without a final end, an LF
// is added, matching the other ends.
const Style kStyles[] = {
    {"LF", "int f()\n{\nreturn 0;\n}\n", "int f()\n{\n    return 0;\n}\n"},
    {"CRLF", "int f()\r\n{\r\nreturn 0;\r\n}\r\n", "int f()\r\n{\r\n    return 0;\r\n}\r\n"},
    {"CR", "int f()\r{\rreturn 0;\r}\r", "int f()\r{\r    return 0;\r}\r"},
    {"mixed", "int f()\r\n{\nreturn 0;\r}\n", "int f()\r\n{\r\n    return 0;\r\n}\r\n"},
    {"no final end", "int f()\n{\nreturn 0;\n}", "int f()\n{\n    return 0;\n}\n"},
};

class LineEnds : public Cli {
protected:
    // Runs git in the test folder and returns std::system's status, zero on success; standard
    // output is dropped and standard error kept in .stdgit, so a failed apply can show git's
    // message.
    int Git(const std::string& args) {
        return std::system(("cd " + Quote(dir.Root()) + " && git " + args + " >/dev/null 2>.stdgit").c_str());
    }
};

TEST_F(LineEnds, EveryStyleInEveryMode) {
    for (const Style& s : kStyles) {
        // One test walks every style, so each failure is tagged with the style's name.
        SCOPED_TRACE(s.name);
        // Standard output.
        Result out = Indent({}, s.input);
        EXPECT_EQ(0, out.status);
        EXPECT_EQ(s.formatted, out.out);
        // --check: the input differs, its formatted text passes in its own style.
        dir.Write("f.c", s.input);
        Result check = Indent({"--check", "f.c"});
        // Status 1 with the file's name on standard output means the file would change.
        EXPECT_EQ(1, check.status);
        EXPECT_EQ("f.c\n", check.out);
        // --diff: applied with git apply it gives the formatted text; nothing written.
        Result diff = Indent({"--diff", "f.c"});
        EXPECT_EQ(1, diff.status) << diff.err;
        // The a/ and b/ prefixes let git apply strip one folder level, as it does by default.
        EXPECT_EQ(0u, diff.out.rfind("--- a/f.c\n+++ b/f.c\n@@ ", 0)) << diff.out;
        EXPECT_EQ(s.input, dir.Read("f.c"));
        dir.Write("f.patch", diff.out);
        // Turns off git's whitespace warnings, which a CR kept at a line's end could raise.
        ASSERT_EQ(0, Git("apply --whitespace=nowarn f.patch")) << diff.out << dir.Read(".stdgit");
        EXPECT_EQ(s.formatted, dir.Read("f.c"));
        std::filesystem::remove(dir.Path("f.patch"));
        // -i: rewritten once, then left alone; and now --check and --diff pass.
        dir.Write("f.c", s.input);
        // --no-backup is why the listing holds only f.c afterwards.
        Result inPlace = Indent({"-i", "--no-backup", "f.c"});
        EXPECT_EQ(0, inPlace.status) << inPlace.err;
        EXPECT_EQ(s.formatted, dir.Read("f.c"));
        EXPECT_EQ(std::vector<std::string> {"f.c"}, Listing()) << "no backup folder";
        // A second run on formatted text must succeed and change nothing.
        EXPECT_EQ(0, Indent({"-i", "--no-backup", "f.c"}).status);
        EXPECT_EQ(s.formatted, dir.Read("f.c"));
        EXPECT_EQ("", Indent({"--check", "f.c"}).out);
        EXPECT_EQ(0, Indent({"--check", "f.c"}).status);
        Result clean = Indent({"--diff", "f.c"});
        EXPECT_EQ(0, clean.status);
        EXPECT_EQ("", clean.out);
    }
}

TEST_F(LineEnds, ChosenStyleOverridesTheInput) {
    // Mixes CRLF, LF and CR, and has no final end, so each --eol value must replace all three.
    const std::string input = "{\r\nx;\ny;\r}";
    const std::pair<const char*, std::string> cases[] = {
        {"--eol=auto", "{\r\n    x;\r\n    y;\r\n}\r\n"},
        {"--eol=lf", "{\n    x;\n    y;\n}\n"},
        {"--eol=crlf", "{\r\n    x;\r\n    y;\r\n}\r\n"},
        {"--eol=cr", "{\r    x;\r    y;\r}\r"},
    };
    for (const auto& [option, expected] : cases) EXPECT_EQ(expected, Indent({option}, input).out) << option;
    // Empty input gives empty output, while one unended line gets an end.
    EXPECT_EQ("", Indent({}, "").out);
    EXPECT_EQ("x;\n", Indent({}, "x;").out);
}

TEST_F(LineEnds, UnknownStyleIsAnOptionError) {
    // An unknown name, an empty value and an upper-case name are all rejected.
    for (const char* bad : {"--eol=dos", "--eol=", "--eol=LF"}) {
        Result r = Indent({bad}, "x;\n");
        // Option errors exit with 2, write nothing to standard output, and name --eol in the
        // message.
        EXPECT_EQ(2, r.status) << bad;
        EXPECT_EQ("", r.out) << bad;
        EXPECT_NE(std::string::npos, r.err.find("--eol")) << bad << r.err;
    }
}

TEST_F(LineEnds, DiffOfALineEndOnlyChangeAppliesWithPatch) {
    // The last line has no end, so the diff must mark it with the No newline line for patch to
    // rebuild it.
    const std::string input = "a;\r\nb;\r\nc;";
    dir.Write("g.c", input);
    Result diff = Indent({"--diff", "--eol=lf", "g.c"});
    ASSERT_EQ(1, diff.status);
    EXPECT_NE(std::string::npos, diff.out.find("\\ No newline at end of file\n"));
    dir.Write("g.patch", diff.out);
    // -p1 strips the a/ and b/ prefixes; -s keeps patch quiet.
    ASSERT_EQ(0, std::system(("cd " + Quote(dir.Root()) + " && patch -p1 -s < g.patch").c_str()));
    EXPECT_EQ("a;\nb;\nc;\n", dir.Read("g.c"));
}

} // namespace
