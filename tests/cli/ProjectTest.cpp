// What a project's own settings and layout ask of quolmar-indent: EditorConfig,
// which files a walk takes, file lists, --lines, stamps on request.
#include "RunCli.h"

#include "ReferenceFormat.h"

namespace {

std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

TEST_F(Cli, EditorConfigBetweenTheCommandLineAndTheDefault) {
    dir.Write(".editorconfig", "root = true\n[*.c]\nindent_size = 2\nend_of_line = crlf\n");
    dir.Write("a.c", "{\nx;\n}\n");
    dir.Write("a.h", "{\nx;\n}\n");
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"a.c"}, "{\r\n  x;\r\n}\r\n"},                        // the file's settings
        {{"-w", "3", "a.c"}, "{\r\n   x;\r\n}\r\n"},            // -w over indent_size
        {{"--eol=lf", "a.c"}, "{\n  x;\n}\n"},                  // --eol over end_of_line
        {{"--no-editorconfig", "a.c"}, "{\n    x;\n}\n"},       // neither
        {{"a.h"}, "{\n    x;\n}\n"},                            // no section for it: the default
        {{"--assume-filename=sub/b.c"}, "{\r\n  x;\r\n}\r\n"},  // standard input as that file
        {{}, "{\n    x;\n}\n"},                                 // standard input as itself
    };
    for (const auto& [args, expected] : cases) {
        Result r = Indent(args, "{\nx;\n}\n");
        EXPECT_EQ(0, r.status) << testing::PrintToString(args) << r.err;
        EXPECT_EQ(expected, r.out) << testing::PrintToString(args);
    }
}

// -r knows which folders it listed hold no .editorconfig and opens none there;
// one in a folder with no sources of its own still governs the folders below.
TEST_F(Cli, EditorConfigFoundByTheWalkAtEveryLevel) {
    dir.Write("t/.editorconfig", "root = true\n[*.c]\nindent_size = 3\n");
    dir.Write("t/a/.editorconfig", "[*.c]\nindent_size = 2\n");
    dir.Write("t/a/b/c/x.c", "{\nx;\n}\n");
    dir.Write("t/a/y.h", "{\nx;\n}\n");
    dir.Write("t/d/e/z.c", "{\nx;\n}\n");
    Result r = Indent({"-r", "--no-ignore", "t"});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("{\n    x;\n}\n{\n  x;\n}\n{\n   x;\n}\n", r.out);
}

TEST_F(Cli, EditorConfigTabsReportedOnceAndMalformedFilesFailTheirOwn) {
    dir.Write("tabs/.editorconfig", "root = true\n[*]\nindent_style = tab\nindent_size = 2\n");
    dir.Write("tabs/a.c", "{\nx;\n}\n");
    dir.Write("tabs/b.c", "{\ny;\n}\n");
    Result tabs = Indent({"tabs/a.c", "tabs/b.c"});
    EXPECT_EQ(0, tabs.status);
    EXPECT_EQ("{\n  x;\n}\n{\n  y;\n}\n", tabs.out);
    EXPECT_EQ(1u, std::count(tabs.err.begin(), tabs.err.end(), '\n')) << tabs.err;
    EXPECT_NE(std::string::npos, tabs.err.find("indent_style = tab")) << tabs.err;

    dir.Write("bad/.editorconfig", "root = true\n[*.c]\nindent_size = 2\nnot a property\n");
    dir.Write("bad/a.c", "{\nx;\n}\n");
    dir.Write("good/a.c", "{\nx;\n}\n");
    Result r = Indent({"--check", "bad/a.c", "good/a.c"});
    EXPECT_EQ(2, r.status);
    EXPECT_EQ("good/a.c\n", r.out);
    EXPECT_NE(std::string::npos, r.err.find("bad/a.c: ")) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("bad/.editorconfig:4:")) << r.err;
    EXPECT_EQ("{\nx;\n}\n", dir.Read("bad/a.c"));
}

// An .editorconfig that cannot be read as a small regular file fails the files it
// governs, naming itself, and in moments: none may hang the run or fill the memory.
TEST_F(Cli, EditorConfigThatIsNoSmallRegularFileFailsItsFilesAtOnce) {
    const std::pair<const char*, const char*> cases[] = {
        {"mkfifo fifo/.editorconfig", "fifo/.editorconfig: not a regular file"},
        {"ln -s /dev/zero zero/.editorconfig", "zero/.editorconfig: not a regular file"},
        {"mkdir folder/.editorconfig", "folder/.editorconfig: not a regular file"},
        {"truncate -s 3G sparse/.editorconfig", "sparse/.editorconfig: larger than 1 MiB"},
        {"{ echo '[*]'; seq -f 'k%g = v' 40000; } > keys/.editorconfig", "keys/.editorconfig: more than 1000"},
    };
    for (const auto& [make, message] : cases) {
        const std::string folder = std::string(message).substr(0, std::string(message).find('/'));
        dir.Write(folder + "/a.c", "{\nx;\n}\n");
        ASSERT_EQ(0, Shell(make).status) << make;
        const Result r = Shell("timeout 20 \"$Q\" --check " + folder + "/a.c");
        EXPECT_EQ(2, r.status) << make << r.err;
        EXPECT_NE(std::string::npos, r.err.find(message)) << make << r.err;
    }
    // The others in the same run are checked as ever.
    dir.Write("good/a.c", "{\nx;\n}\n");
    const Result r = Shell("timeout 20 \"$Q\" --check fifo/a.c zero/a.c good/a.c");
    EXPECT_EQ(2, r.status) << r.err;
    EXPECT_EQ("good/a.c\n", r.out);
}

TEST_F(Cli, RecursiveWalkSkipsHiddenExcludedAndBackupFolders) {
    for (const char* name : {"src/a.c", "src/b.hpp", "src/c.inl", "src/d.txt", "src/E.C", ".git/x.c", "src/.cache/y.c",
                             "build/gen.c", "src/build/gen.cc", "backup/2020.01.01.00.00.00a.c", "src/z_gen.c", "notes.md"})
        dir.Write(name, "{\nx;\n}\n");
    Result r = Indent({"--check", "-r", "--exclude=build", "--exclude=*_gen.c", ".", "notes.md"});
    EXPECT_EQ(1, r.status) << r.err;
    EXPECT_EQ(Lines({"./src/a.c", "./src/b.hpp", "./src/c.inl", "notes.md"}), r.out);
    Result ext = Indent({"--check", "-r", "--ext=txt,C", "src"});
    EXPECT_EQ(Lines({"src/E.C", "src/d.txt"}), ext.out);
    // -i over the whole tree, its own backup folder inside it: that folder, .git and
    // the excluded ones are left alone.
    Result fix = Indent({"-i", "-r", "--exclude=build", "--exclude=*_gen.c", "."});
    EXPECT_EQ(0, fix.status) << fix.err;
    EXPECT_EQ("{\n    x;\n}\n", dir.Read("src/a.c"));
    for (const char* untouched : {"backup/2020.01.01.00.00.00a.c", ".git/x.c", "build/gen.c", "src/z_gen.c", "src/d.txt"})
        EXPECT_EQ("{\nx;\n}\n", dir.Read(untouched)) << untouched;
    EXPECT_EQ(0, Indent({"--check", "-r", "--exclude=build", "--exclude=*_gen.c", "src"}).status);
}

// Inside a git work tree -r takes only what git does not ignore (tracked files and
// untracked ones that no ignore rule names); a .quolmarignore counts in and out of
// git; --no-ignore takes everything; --exclude names paths from the walk's root.
TEST_F(Cli, RecursiveWalkLeavesOutWhatGitAndQuolmarignoreIgnore) {
    SKIP_ON_WINDOWS("needs Git for Windows on PATH");
    for (const char* name : {"repo/src/x.c", "repo/lib/x.c", "repo/gen/g.c", "repo/a.tmp.c", "repo/src/old_1.c",
                             "repo/new.c", "plain/x.c", "plain/old_2.c", "plain/deep/old_3.c", "plain/deep/y.c"})
        dir.Write(name, "{\nx;\n}\n");
    dir.Write("repo/.gitignore", "gen/\n*.tmp.c\n");
    dir.Write("repo/src/.quolmarignore", "# old copies\nold_*.c\n");
    dir.Write("plain/.quolmarignore", "old_*.c\n!deep/old_3.c\n");
    ASSERT_EQ(0, Shell("cd repo && git init -q . && git add .gitignore src lib && "
                       "git -c user.name=t -c user.email=t@example.com commit -qm one").status);
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"-r", "repo"}, Lines({"repo/new.c", "repo/lib/x.c", "repo/src/x.c"})},
        {{"-r", "--no-ignore", "repo"},
         Lines({"repo/a.tmp.c", "repo/new.c", "repo/gen/g.c", "repo/lib/x.c", "repo/src/old_1.c", "repo/src/x.c"})},
        {{"-r", "--exclude=src/x.c", "--exclude=new.c", "repo"}, Lines({"repo/lib/x.c"})},
        {{"-r", "plain"}, Lines({"plain/x.c", "plain/deep/old_3.c", "plain/deep/y.c"})},
        {{"-r", "--exclude=deep", "plain"}, Lines({"plain/x.c"})},
        {{"-r", "--no-ignore", "plain"}, Lines({"plain/old_2.c", "plain/x.c", "plain/deep/old_3.c", "plain/deep/y.c"})},
        // A file named on the command line is always taken.
        {{"repo/gen/g.c", "plain/old_2.c"}, Lines({"repo/gen/g.c", "plain/old_2.c"})},
    };
    for (auto [args, expected] : cases) {
        args.insert(args.begin(), "--check");
        const Result r = Indent(args);
        EXPECT_EQ(1, r.status) << testing::PrintToString(args) << r.err;
        EXPECT_EQ(expected, r.out) << testing::PrintToString(args);
    }
    // From inside the work tree, the paths git gives are the walk's own.
    EXPECT_EQ(Lines({"./x.c"}), Shell("cd repo/src && \"$Q\" --check -r .").out);
}

TEST_F(Cli, FilesFromAListOrStandardInput) {
    dir.Write("a.c", "{\nx;\n}\n");
    dir.Write("b c.h", "{\n    y;\n}\n");
    dir.Write("README", "not C\n");
    dir.Write("list", "a.c\nb c.h\nREADME\n");
    Result lines = Indent({"--check", "--files-from=list"});
    EXPECT_EQ(1, lines.status) << lines.err;
    EXPECT_EQ("a.c\n", lines.out);
    Result nul = Indent({"--check", "--files-from=-", "-0"}, std::string("b c.h\0missing.c\0a.c\0", 20));
    EXPECT_EQ(2, nul.status);
    EXPECT_EQ(std::string("a.c\0", 4), nul.out);
    EXPECT_NE(std::string::npos, nul.err.find("missing.c: No such file or directory")) << nul.err;
    // A NUL-separated list read by lines would name wrong files: refused, the rest still done.
    dir.Write("nul-list", std::string("a.c\0b c.h\0", 10));
    Result refused = Indent({"--check", "--files-from=nul-list", "b c.h"});
    EXPECT_EQ(2, refused.status);
    EXPECT_EQ("", refused.out);
    EXPECT_NE(std::string::npos, refused.err.find("nul-list: holds a NUL byte (use -0")) << refused.err;
    // A list with CR LF line ends names the same files; a name that is nothing is an error
    // even with an extension that would skip it.
    dir.Write("crlf-list", "a.c\r\nb c.h\r\nREADME\r\ngone.txt\r\n");
    Result crlf = Indent({"--check", "--files-from=crlf-list"});
    EXPECT_EQ(2, crlf.status);
    EXPECT_EQ("a.c\n", crlf.out);
    EXPECT_NE(std::string::npos, crlf.err.find("gone.txt: No such file or directory")) << crlf.err;
    // With -0 the list --check writes ends each name with NUL as well.
    if (!UnderWine()) { // Windows names hold no newline
        dir.Write("new\nline.c", "{\nx;\n}\n");
        Result listed = Indent({"--check", "--files-from=-", "-0"}, std::string("new\nline.c\0a.c\0", 15));
        EXPECT_EQ(1, listed.status) << listed.err;
        EXPECT_EQ(std::string("new\nline.c\0a.c\0", 15), listed.out);
    }
    Result missing = Indent({"--check", "--files-from=nowhere", "a.c"});
    EXPECT_EQ(2, missing.status);
    EXPECT_EQ("a.c\n", missing.out);
    EXPECT_NE(std::string::npos, missing.err.find("nowhere: No such file or directory")) << missing.err;
}

TEST_F(Cli, LinesLeaveEveryOtherByteAlone) {
    const std::string input = "int f()\r\n{\r\n  if (a)\r\nb();\r\n\t c(); \n}\r\n  tail  ";
    dir.Write("f.c", input);
    const std::string only4 = "int f()\r\n{\r\n  if (a)\r\n        b();\r\n\t c(); \n}\r\n  tail  ";
    Result out = Indent({"--lines=4:4", "f.c"});
    EXPECT_EQ(0, out.status) << out.err;
    EXPECT_EQ(only4, out.out);
    EXPECT_EQ("int f()\r\n{\r\n  if (a)\r\n        b();\r\n    c();\r\n}\r\ntail\r\n",
              Indent({"--lines=4:5", "--lines=7:99", "f.c"}).out);
    Result check = Indent({"--check", "--lines=1:2", "f.c"});
    EXPECT_EQ(0, check.status) << "lines 1 and 2 are formatted already";
    EXPECT_EQ(1, Indent({"--check", "--lines=3:3", "f.c"}).status);
    Result diff = Indent({"--diff", "--lines=4:4", "f.c"});
    EXPECT_EQ(1, diff.status);
    EXPECT_EQ("--- a/f.c\n+++ b/f.c\n@@ -1,7 +1,7 @@\n int f()\r\n {\r\n   if (a)\r\n-b();\r\n+        b();\r\n"
              " \t c(); \n }\r\n   tail  \n\\ No newline at end of file\n",
              diff.out);
    EXPECT_EQ(input, dir.Read("f.c"));
    EXPECT_EQ(0, Indent({"-i", "--no-backup", "--lines=4:4", "f.c"}).status);
    EXPECT_EQ(only4, dir.Read("f.c"));
    for (const char* bad : {"--lines=5:3", "--lines=0:2", "--lines=3", "--lines=a:b"}) {
        Result r = Indent({bad, "f.c"});
        EXPECT_EQ(2, r.status) << bad;
        EXPECT_EQ("", r.out) << bad;
        EXPECT_NE(std::string::npos, r.err.find("--lines")) << bad << r.err;
    }
}

TEST_F(Cli, StampsOnRequestWithAReproducibleTime) {
    EXPECT_EQ("x;\n", Indent({}, "x;\n").out);
    EXPECT_EQ("x;\n", Indent({"--no-stamp"}, "x;\n").out);
    setenv("SOURCE_DATE_EPOCH", "1328768895", 1);
    Result r = Indent({"--stamp", "--eol=crlf"}, "x;\n");
    EXPECT_EQ("//Quolmar  程序设计：Varnesh\r\n//有建议请联系  indent@quolmar.example\r\n"
              "//2012.02.09.06.28.15，Quolmar\r\n\r\nx;\r\n",
              r.out);
    setenv("SOURCE_DATE_EPOCH", "soon", 1);
    Result bad = Indent({"--stamp"}, "x;\n");
    unsetenv("SOURCE_DATE_EPOCH");
    EXPECT_EQ(2, bad.status);
    EXPECT_NE(std::string::npos, bad.err.find("SOURCE_DATE_EPOCH")) << bad.err;
}

TEST_F(Cli, StampAndCrlfGiveTheWindowsPaneText) {
    const TDateTime when {2012, 2, 9, 6, 28, 15};
    setenv("SOURCE_DATE_EPOCH", "1328768895", 1); // that instant in UTC
    for (const std::string input : {"int main()\n{\nif (a)\n\n  \t\nb;\n}", "x;\r\ny;\r", "", "\xEF\xBB\xBF{\n\tcase 1:\n\nz;\n}\n"}) {
        const std::string path = dir.Write("w.c", input);
        for (const std::string width : {"4", "2"}) {
            const int32_t w = std::stoi(width);
            EXPECT_EQ(ReferenceFormatFile(path, {w, w}, [&] { return when; }), Indent({"--stamp", "--eol=crlf", "--pad-blank-lines", "-w", width, "w.c"}).out)
                << testing::PrintToString(input);
        }
    }
    unsetenv("SOURCE_DATE_EPOCH");
}

TEST_F(Cli, EveryLongOptionOfTheHelpIsInTheManPage) {
    const std::string help = Indent({"--help"}).out;
    const std::string man = TempDir::ReadFile(QUOLMAR_MAN_PAGE);
    ASSERT_FALSE(man.empty());
    size_t count = 0;
    for (size_t at = help.find("--"); at != std::string::npos; at = help.find("--", at + 2)) {
        size_t end = at + 2;
        while (end < help.size() && (std::isalnum(static_cast<unsigned char>(help[end])) || help[end] == '-')) ++end;
        const std::string option = help.substr(at, end - at);
        if (option == "--") continue;
        ++count;
        // The man page writes every '-' as "\-".
        std::string roff;
        for (char c : option) roff += c == '-' ? "\\-" : std::string(1, c);
        EXPECT_NE(std::string::npos, man.find("\\fB" + roff)) << option;
    }
    EXPECT_GT(count, 15u);
}

} // namespace
