// quolmar-indent through the real executable.
#include "RunCli.h"

namespace {

// Text comes on standard input with no file argument; the second call checks that "-" as a file
// name also reads standard input and gives the same output.
TEST_F(Cli, StandardInputToStandardOutput) {
    Result r = Indent({"--no-stamp"}, "int main()\n{\nreturn 0;\n}\n");
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("int main()\n{\n    return 0;\n}\n", r.out);
    EXPECT_EQ("", r.err);
    EXPECT_EQ(r.out, Indent({"--no-stamp", "-"}, "int main()\n{\nreturn 0;\n}\n").out);
}

TEST_F(Cli, StampLinesComeFirst) {
    Result r = Indent({"--stamp", "--eol=crlf"}, "x;\n");
    EXPECT_EQ(0, r.status);
    // An rfind at position 0 can only match at the start, so this checks that the output begins
    // with the first two stamp lines and the "//" of the third.
    ASSERT_EQ(0u, r.out.rfind("//Quolmar  程序设计：Varnesh\r\n//有建议请联系  indent@quolmar.example\r\n//", 0));
    // "//yyyy.mm.dd.hh.nn.ss，Quolmar" then the empty line, then the text.
    size_t third = r.out.find("\r\n//", r.out.find("\r\n") + 2) + 2;
    // third is the offset of the third line's "//": the inner find passes the first CR LF, the
    // outer one finds the next CR LF followed by "//", and +2 steps over that CR LF. Adding 2
    // skips the "//", and 19 skips a yyyy.mm.dd.hh.nn.ss time (14 digits and 5 dots). What is left
    // must be the suffix, the empty line and the text.
    EXPECT_EQ(std::string("，Quolmar\r\n\r\nx;\r\n"), r.out.substr(third + 2 + 19));
}

TEST_F(Cli, GbkLocaleGivesGbkStamp) {
    // The child run inherits LC_ALL, which is unset right after so later tests see the usual
    // locale.
    setenv("LC_ALL", "zh_CN.GBK", 1);
    Result r = Indent({"--stamp", "--eol=crlf"}, "");
    unsetenv("LC_ALL");
    EXPECT_EQ(0u, r.out.rfind("//Quolmar  \xB3\xCC\xD0\xF2\xC9\xE8\xBC\xC6\xA3\xBAVarnesh\r\n", 0));
}

TEST_F(Cli, WidthInEveryAcceptedForm) {
    const std::string input = "{\nif (a)\nb;\n}\n";
    const std::string two = "{\n  if (a)\n    b;\n}\n";
    // Every spelling here must read as width 2: attached and separate short forms, both long
    // forms, and the "$", "0x", leading blank and "+" forms.
    for (std::vector<std::string> args : {std::vector<std::string> {"-w", "2"}, {"-w2"}, {"--width=2"},
                                          {"--width", "2"}, {"-w", "$2"}, {"-w", "0x2"}, {"-w", " 2"},
                                          {"-w", "+2"}}) {
        // args[0] names the case in a failure message.
        args.push_back("--no-stamp");
        Result r = Indent(args, input);
        EXPECT_EQ(0, r.status) << args[0];
        EXPECT_EQ(two, r.out) << args[0];
    }
    // A negative width is accepted, yet the output keeps the input with no indent at all.
    EXPECT_EQ("{\nif (a)\nb;\n}\n", Indent({"-w", "-3", "--no-stamp"}, input).out);
}

// An empty line (or one of blanks only) stays empty unless asked, on the streaming
// path and on the whole-text path of --lines alike.
TEST_F(Cli, BlankLinesStayEmptyUnlessPadded) {
    // Inside the if, one line holds a tab and a space and the next is fully empty.
    const std::string input = "{\nif (a)\n\t \n\nb;\n}\n";
    // With padding, each blank line gets the depth the rules give it: 8 spaces after "if (a)",
    // then 4. --lines=1:9 covers all six lines.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "{\n    if (a)\n\n\n    b;\n}\n"},
        {{"--pad-blank-lines"}, "{\n    if (a)\n        \n    \n    b;\n}\n"},
        {{"--lines=1:9"}, "{\n    if (a)\n\n\n    b;\n}\n"},
        {{"--lines=1:9", "--pad-blank-lines"}, "{\n    if (a)\n        \n    \n    b;\n}\n"},
    };
    for (const auto& [args, expected] : cases) EXPECT_EQ(expected, Indent(args, input).out) << testing::PrintToString(args);
    dir.Write("done.c", "{\n    x;\n\n    y;\n}\n");
    // Status 0 shows that an empty line in a formatted file is not counted as a difference.
    EXPECT_EQ(0, Indent({"--check", dir.Path("done.c")}).status) << "a formatted file with an empty line";
}

// --keep: each kind of line the rules do not understand, kept by its own word
// only; a kept line is not seen by the rules, so the braces around it still count.
TEST_F(Cli, KeepLeavesEachKindOfLineAsItIs) {
    struct Case {
        const char* kind;
        std::string input;
        std::string plain, comments, continuations, preprocessor; // the output with no --keep, and with each word
    };
    // In plain output the "{" inside the comment is taken as an opening brace, so every later line
    // is pushed to 8. With --keep=comments that brace is not seen and x; drops back to 4.
    const Case cases[] = {
        {"comment", "{\n/* one\n  { two */\nx;\n}\n",
         "{\n    /* one\n        { two */\n        x;\n        }\n", "{\n    /* one\n  { two */\n    x;\n}\n", "", ""},
        {"continuation", "{\n#error \"a \\\n  b\"\n}\n",
         "{\n    #error \"a \\\n    b\"\n}\n", "", "{\n    #error \"a \\\n  b\"\n}\n", "{\n#error \"a \\\n    b\"\n}\n"},
        {"preprocessor", "{\n  #if X\n{\nx;\n}\n#endif\n}\n",
         "{\n    #if X\n        {\n        x;\n        }\n    #endif\n}\n", "", "", "{\n  #if X\n        {\n        x;\n        }\n#endif\n}\n"},
        {"no comment in a string", "{\nputs(\"/*\");\nx;\n}\n", "{\n    puts(\"/*\");\n    x;\n}\n", "", "", ""},
    };
    for (const Case& c : cases) {
        // A null word marks the run with no --keep option.
        const std::pair<const char*, const std::string*> runs[] = {
            {nullptr, &c.plain}, {"--keep=comments", &c.comments}, {"--keep=continuations", &c.continuations},
            {"--keep=preprocessor", &c.preprocessor}};
        for (const auto& [word, expected] : runs) {
            // An empty expectation: the word changes nothing for this kind.
            const std::string& want = expected->empty() ? c.plain : *expected;
            std::vector<std::string> args;
            if (word) args.push_back(word);
            EXPECT_EQ(want, Indent(args, c.input).out) << c.kind << " " << (word ? word : "");
        }
    }
    // Words join with a comma; the preprocessor case holds no comment, so adding "comments"
    // changes nothing.
    EXPECT_EQ(cases[2].preprocessor, Indent({"--keep=comments,preprocessor"}, cases[2].input).out);
    const Result bad = Indent({"--keep=macros"});
    EXPECT_EQ(2, bad.status);
    EXPECT_NE(std::string::npos, bad.err.find("invalid --keep 'macros'")) << bad.err;
}

TEST_F(Cli, LfLineEnds) {
    // --eol sets each line end whatever the input used, and a missing last line end is added.
    EXPECT_EQ("{\n    x;\n}\n", Indent({"--eol=lf", "--no-stamp"}, "{\r\nx;\r\n}").out);
    EXPECT_EQ("{\r\n    x;\r\n}\r\n", Indent({"--eol=crlf", "--no-stamp"}, "{\nx;\n}").out);
}

TEST_F(Cli, BadOptionsGiveUsageAndStatus2) {
    // "-w 7 " with a trailing blank is refused, though " 2" with a leading blank was accepted
    // above. Each case must fail before any output, with the usage hint on standard error.
    const std::vector<std::vector<std::string>> cases = {
        {"-w", "4.5"}, {"-w", "7 "}, {"-w", ""}, {"--width=abc"}, {"-w"}, {"--eol=dos"}, {"--frobnicate"},
        {"-y"}, {"--color=sometimes"}, {"--format=xml", "--check", "a.c"}, {"--format=json", "a.c"},
    };
    for (const auto& args : cases) {
        Result r = Indent(args, "x;\n");
        EXPECT_EQ(2, r.status) << args[0];
        EXPECT_EQ("", r.out) << args[0];
        EXPECT_NE(std::string::npos, r.err.find("Try 'quolmar-indent --help'")) << args[0];
    }
}

// The message names the option at fault, also inside a cluster of short options.
TEST_F(Cli, OptionMessagesNameTheOffendingOption) {
    // Inside a cluster the first unknown letter is named: -y in "-yz", but -z in "-iz" since -i is
    // known. In "-iw" the w ends the cluster and no argument follows, so it has no value.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"-yz", "a.c"}, "unknown option '-y'"},
        {{"--width=2", "-yz"}, "unknown option '-y'"},
        {{"-iz", "a.c"}, "unknown option '-z'"},
        {{"--frob=1"}, "unknown option '--frob'"},
        {{"--help=x"}, "option '--help' takes no value"},
        {{"--no-stamp=1"}, "option '--no-stamp' takes no value"},
        {{"-w"}, "option '-w' needs a value"},
        {{"-iw"}, "option '-w' needs a value"},
        {{"--width"}, "option '--width' needs a value"},
        {{"--jobs=0", "a.c"}, "invalid job count '0' (use 1 to 256)"},
    };
    for (const auto& [args, message] : cases) {
        Result r = Indent(args);
        EXPECT_EQ(2, r.status) << args[0];
        // The message must open standard error, right after the program name.
        EXPECT_EQ(0u, r.err.rfind("quolmar-indent: " + message + "\n", 0)) << r.err;
    }
}

TEST_F(Cli, FileModesNeedFilesAndExcludeEachOther) {
    dir.Write("a.c", "x;\n");
    // Each combination is a usage error, among them -i with no file or with "-", --backup-dir
    // without -i, and job counts outside 1 to 256 such as 0, 1000 and "2x".
    const std::vector<std::vector<std::string>> cases = {
        {"-i"}, {"-i", "-"}, {"-i", "--check", "a.c"},
        {"--backup-dir=b", "a.c"}, {"-i", "--backup-dir=", "a.c"}, {"-j", "0", "a.c"}, {"-j", "x"},
        {"--jobs=1000", "a.c"}, {"-j", "2x", "a.c"}, {"-j"}, {"--diff", "-i", "a.c"}, {"--check", "--diff", "a.c"},
        {"--no-backup", "a.c"}, {"-i", "--no-backup", "--backup-dir=b", "a.c"}, {"--stamp", "--lines=1:1", "a.c"},
        {"-0", "a.c"}, {"--files-from=-", "-"}, {"--ext=", "a.c"}, {"--files-from=", "a.c"},
        {"--undo", "a.c"}, {"--undo", "-i", "a.c"}, {"--undo", "--check", "a.c"}, {"--undo", "--no-backup"},
    };
    for (const auto& args : cases) {
        Result r = Indent(args, "x;\n");
        EXPECT_EQ(2, r.status) << testing::PrintToString(args);
        EXPECT_EQ("", r.out) << testing::PrintToString(args);
        EXPECT_NE(std::string::npos, r.err.find("Try 'quolmar-indent --help'")) << testing::PrintToString(args);
    }
    // No refused run may have touched a.c.
    EXPECT_EQ("x;\n", dir.Read("a.c"));
}

TEST_F(Cli, HelpAndVersion) {
    Result help = Indent({"--help"});
    EXPECT_EQ(0, help.status);
    EXPECT_EQ(0u, help.out.rfind("Usage: quolmar-indent [OPTION]... [FILE]...", 0));
    // Each option and each exit code must appear in the help text.
    for (const char* option : {"--width", "--no-stamp", "--eol", "--help", "--version", "-i, --in-place",
                               "--backup-dir=DIR", "--check", "-r, --recursive", "-j, --jobs=N", "1 to 256",
                               "0  all went well", "1  --check or --diff found", "2  a bad option"})
        EXPECT_NE(std::string::npos, help.out.find(option)) << option;
    Result version = Indent({"--version"});
    EXPECT_EQ(0, version.status);
    EXPECT_EQ("quolmar-indent 1.0.0\n", version.out);
}

TEST_F(Cli, FilesOneAfterAnotherAndUnreadableOnesReported) {
    std::string a = dir.Write("a.c", "{\nx;\n}\n");
    std::string b = dir.Write("b.c", "y;");
    // A good file, a missing one, the folder itself and another good file: the failures do not
    // stop the run.
    Result r = Indent({"--no-stamp", a, dir.Path("missing.c"), dir.Root(), b});
    EXPECT_EQ(2, r.status);
    // Both good files come out in order, and b.c's missing last line end is added: "y;" becomes
    // "y;\n".
    EXPECT_EQ("{\n    x;\n}\ny;\n", r.out);
    EXPECT_NE(std::string::npos, r.err.find(dir.Path("missing.c") + ": No such file or directory"));
    EXPECT_NE(std::string::npos, r.err.find(dir.Root() + ": is a folder (use -r)"));
}

TEST_F(Cli, NulByteEndsTheTextAsInTheWindow) {
    // "c;" after the NUL is dropped; on this path the NUL is not an error, so the status stays 0,
    // unlike --check.
    Result r = Indent({"--no-stamp"}, std::string("a;\nb;\0c;\n", 9));
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("a;\nb;\n", r.out);
}

TEST_F(Cli, OutputFailureIsReported) {
    // Empty input writes nothing, so /dev/full cannot fail the run; with one line of input the
    // write fails, giving status 2 and "write error".
    int raw = std::system((Quote(IndentProgram()) + " --no-stamp < /dev/null > /dev/full 2>/dev/null").c_str());
    EXPECT_EQ(0, WEXITSTATUS(raw)); // nothing to write
    dir.Write("in.c", "x;\n");
    raw = std::system((Quote(IndentProgram()) + " " + Quote(dir.Path("in.c")) + " > /dev/full 2>" +
                       Quote(dir.Path("err"))).c_str());
    EXPECT_EQ(2, WEXITSTATUS(raw));
    EXPECT_NE(std::string::npos, dir.Read("err").find("write error"));
}

} // namespace
