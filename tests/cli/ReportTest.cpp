// What a run tells people and CI: the summary line, -q and -v, warnings where the
// rules go astray, --check's list as GitHub annotations or JSON, colours in --diff.
#include "RunCli.h"

#include <regex>

namespace {

// Each case compares standard error whole, so an extra or missing line fails it. The summary
// counts files, and a file that cannot be read is reported as failed rather than as one to
// re-indent.
TEST_F(Cli, SummaryWarningsAndVerbosity) {
    const std::string formatted = "{\n    x;\n}\n";
    dir.Write("good.c", formatted);
    dir.Write("bad.c", "{\nx;\n}\n");
    // Two '{' lines and one '}' line, so one brace level is still open at the end.
    dir.Write("open.c", "{\n{\nx;\n}\n");
    // Three '{' lines and no '}', so three levels stay open. With -w 2147483647, a single level
    // already asks for more than 1024 spaces, so the three lines at depths 1, 2 and 3 are each
    // held at the cap.
    const std::string capped = "{\n{\n{\nx;\n";
    struct Case {
        std::vector<std::string> args;
        std::string err; // standard error, whole
    };
    const Case cases[] = {
        {{"--check", "good.c", "bad.c"}, "quolmar-indent: 1 of 2 files would be re-indented\n"},
        {{"--check", "-q", "good.c", "bad.c"}, ""},
        {{"--check", "-v", "good.c", "bad.c"},
         "quolmar-indent: good.c: formatted already\nquolmar-indent: bad.c: would be re-indented\n"
         "quolmar-indent: 1 of 2 files would be re-indented\n"},
        {{"--check", "good.c", "gone.c"},
         "quolmar-indent: gone.c: No such file or directory\nquolmar-indent: 0 of 2 files would be re-indented; 1 file failed\n"},
        {{"--check", "open.c"},
         "quolmar-indent: open.c: warning: 1 brace level is still open at the end (a '{' line without its '}' line?)\n"
         "quolmar-indent: 1 of 1 file would be re-indented\n"},
        {{"--diff", "-q", "open.c"}, ""},
        {{"open.c"}, "quolmar-indent: open.c: warning: 1 brace level is still open at the end (a '{' line without its '}' line?)\n"},
        {{"-w", "2147483647", "capped.c"},
         "quolmar-indent: capped.c: warning: 3 brace levels are still open at the end (a '{' line without its '}' line?)\n"
         "quolmar-indent: capped.c: warning: 3 lines are held at the 1024-space indent cap\n"},
        {{"-i", "--no-backup", "bad.c", "good.c"}, "quolmar-indent: 1 file re-indented\n"},
    };
    for (const Case& c : cases) {
        // The -i case rewrites bad.c, so bad.c is written again before every case. capped.c is
        // first created here.
        dir.Write("bad.c", "{\nx;\n}\n");
        dir.Write("capped.c", capped);
        const Result r = Indent(c.args);
        EXPECT_EQ(c.err, r.err) << testing::PrintToString(c.args);
    }
    dir.Write("bad.c", "{\nx;\n}\n");
    // Without --no-backup, -i keeps the old text, and the summary also counts the backups.
    const Result backed = Indent({"-i", "bad.c"});
    EXPECT_EQ("quolmar-indent: 1 file re-indented, 1 backup in backup/\n", backed.err);
    // A file reached under two names is one file with one backup.
    dir.Write("bad.c", "{\nx;\n}\n");
    // A hard link makes same.c the same file as bad.c. The expected summary still counts one file
    // and one backup.
    std::filesystem::create_hard_link(dir.Path("bad.c"), dir.Path("same.c"));
    EXPECT_EQ("quolmar-indent: 1 file re-indented, 1 backup in backup/\n", Indent({"-i", "bad.c", "same.c"}).err);
}

TEST_F(Cli, CheckListsForCiAndReadsStandardInput) {
    dir.Write("good.c", "{\n    x;\n}\n");
    dir.Write("a b.c", "x;\n{\ny;\n\n}\nz;\n{\nw;\n}\n");
    const Result github = Indent({"--check", "--format=github", "good.c", "a b.c"});
    EXPECT_EQ(1, github.status) << github.err;
    const std::regex annotation("::warning file=([^,]+),line=([0-9]+)::[^\n]+\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(github.out, match, annotation)) << github.out;
    EXPECT_EQ("a b.c", match[1].str());
    EXPECT_EQ("3", match[2].str());
    // JSON, read back by a JSON parser.
    const Result json = Shell("\"$Q\" --check --format=json good.c 'a b.c' | python3 -c '"
                              "import json, sys; d = json.load(sys.stdin); "
                              "print(len(d), d[0][\"path\"], d[0][\"lines\"])'");
    EXPECT_EQ("1 a b.c [[3, 3], [8, 8]]\n", json.out) << json.err;
    // Even with nothing to report, the output is still a JSON array that parses.
    const Result none = Shell("\"$Q\" --check --format=json good.c | python3 -c 'import json, sys; print(json.load(sys.stdin))'");
    EXPECT_EQ("[]\n", none.out) << none.err;
    // Standard input, as "-" or no FILE at all.
    for (const std::vector<std::string>& args : {std::vector<std::string> {"--check"}, {"--check", "-"}}) {
        const Result r = Indent(args, "{\nx;\n}\n");
        EXPECT_EQ(1, r.status) << r.err;
        // Standard input is listed as "-" in both forms.
        EXPECT_EQ("-\n", r.out);
        EXPECT_EQ(0, Indent(args, "{\n    x;\n}\n").status);
    }
}

TEST_F(Cli, DiffColoursOnlyWhenAsked) {
    dir.Write("a.c", "{\nx;\n}\n");
    const Result plain = Indent({"--diff", "a.c"});
    // Indent sends standard output to a file, so without --color no escape codes are written.
    EXPECT_EQ(std::string::npos, plain.out.find('\033')) << "standard output is no terminal here";
    const Result colored = Indent({"--diff", "--color=always", "a.c"});
    EXPECT_EQ(plain.status, colored.status);
    // The file headers are bold, the hunk header cyan, removed lines red and added lines green.
    // The context line " {" comes right after a newline, uncoloured.
    for (const char* piece : {"\033[1m--- a/a.c\033[m\n", "\033[1m+++ b/a.c\033[m\n", "\033[36m@@ ", "\033[31m-x;\033[m\n",
                              "\033[32m+    x;\033[m\n", "\n {\n"})
        EXPECT_NE(std::string::npos, colored.out.find(piece)) << testing::PrintToString(std::string(piece)) << colored.out;
    EXPECT_EQ(plain.out, Indent({"--diff", "--color=never", "a.c"}).out);
}

} // namespace
