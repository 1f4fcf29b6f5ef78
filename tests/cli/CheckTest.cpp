// quolmar-indent --check: the listing, the exit codes, and nothing written.
#include "RunCli.h"

namespace {

using Check = Cli;

TEST_F(Check, ListsTheFilesThatDifferAndExitsByWhatItFound) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> files; // name, content
        int status;
        std::string listed;
    };
    const std::string done = "{\r\n    x;\r\n}\r\n";
    const std::string stamped = "//Quolmar  stamp\r\n//contact\r\n//2012.02.03.14.05.09\r\n\r\n" + done;
    const std::vector<Case> cases = {
        {{{"a.c", done}}, 0, ""},
        {{{"a.c", stamped}}, 0, ""}, // the stamp lines of an -i run are formatted lines too
        {{{"a.c", ""}}, 0, ""},
        {{{"a.c", "{\nx;\n}\n"}}, 1, "a.c\n"},         // LF line ends
        {{{"a.c", "{\r\n    x;\r\n}"}}, 1, "a.c\n"},   // no last line end
        {{{"a.c", done + "\r\n"}}, 0, ""},              // empty lines stay
        {{{"a.c", done + "  \r\n"}}, 1, "a.c\n"},      // a blank line keeps no blanks
        {{{"a.c", "{\r\n  x;\r\n}\r\n"}}, 1, "a.c\n"}, // wrong indent
        {{{"a.c", done}, {"b.c", "y; \r\n"}, {"c.c", done}, {"d.c", "\tz;\r\n"}}, 1, "b.c\nd.c\n"},
        {{{"a.c", "y; \r\n"}, {"n.c", std::string("x;\0\r\n", 5)}}, 2, "a.c\n"}, // errors beat differences
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--check", "-j", "3"};
        for (const auto& [name, content] : c.files) {
            dir.Write(name, content);
            args.push_back(name);
        }
        Result r = Indent(args);
        EXPECT_EQ(c.status, r.status) << c.files[0].second;
        EXPECT_EQ(c.listed, r.out) << c.files[0].second;
        for (const auto& [name, content] : c.files) {
            EXPECT_EQ(content, dir.Read(name));
            std::filesystem::remove(dir.Path(name));
        }
    }
}

TEST_F(Check, WidthAndLineEndCountAndNothingIsWritten) {
    dir.Write("a.c", "{\n  x;\n}\n");
    EXPECT_EQ(0, Indent({"--check", "-w", "2", "--eol=lf", "a.c"}).status);
    EXPECT_EQ(1, Indent({"--check", "--eol=lf", "a.c"}).status);
    EXPECT_EQ(std::vector<std::string> {"a.c"}, Listing()); // no backup folder, no temporary file
}

TEST_F(Check, NulByteAndUnreadableFilesAreErrors) {
    const std::string nulLate = "{\r\n    x;\r\n}\r\n" + std::string(300000, 'y') + std::string("\0", 1);
    dir.Write("late.c", "unformatted;  \n" + nulLate); // differs at once, the NUL comes much later
    Result r = Indent({"--check", "late.c", "missing.c"});
    EXPECT_EQ(2, r.status);
    EXPECT_EQ("", r.out);
    EXPECT_NE(std::string::npos, r.err.find("late.c: holds a NUL byte: not checked")) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("missing.c: No such file or directory")) << r.err;
}

} // namespace
