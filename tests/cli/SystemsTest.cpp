// Where Windows and POSIX systems differ under the program: standard streams,
// file identity, separators, wildcards, read-only files, replacing a file and the
// system code page. Every case runs against the binary under test; those that
// only mean something on Windows (a backslash is a name's character elsewhere,
// and the shell expands wildcards) run only there.
#include "RunCli.h"

#include <functional>

namespace {

const std::string kSource = "int f()\n{\nreturn 0;\n}\n";
// The only change formatting makes is four spaces before "return 0;".
const std::string kFormatted = "int f()\n{\n    return 0;\n}\n";

TEST_F(Cli, WhereSystemsDiffer) {
    struct Case {
        std::string what;
        bool windowsOnly;
        std::function<void()> setup;
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string out;                                        // standard output, exactly
        std::vector<std::pair<std::string, std::string>> after; // file ("dir/*": its one backup), content
        std::string locale = "";                                // LC_ALL for the run
    };
    // The written path is returned so setups can pass it to link and chmod.
    const auto write = [&](const std::string& name, const std::string& text) { return dir.Write(name, text); };
    const std::vector<Case> cases = {
        {"CR LF and 0x1A on standard input", false, [] {}, {}, "{\r\nx;\r\n\x1a\r\ny;\r\n}\r\n", 0,
         "{\r\n    x;\r\n\r\n    y;\r\n}\r\n", {}},
        {"CR LF in a file, to standard output", false, [&] { write("w.c", "{\r\nx;\r\n}\r\n"); }, {"w.c"}, "", 0,
         "{\r\n    x;\r\n}\r\n", {}},
        {"one file under two names (a hard link)", false,
         [&] { ::link(write("a.c", kSource).c_str(), dir.Path("b.c").c_str()); }, {"-i", "a.c", "b.c"}, "", 0, "",
         {{"a.c", kFormatted}, {"b.c", kFormatted}, {"backup/*", kSource}}},
        {"input named as output", false, [&] { write("a.c", kSource); }, {"a.c"}, "", 0, kFormatted, {}},
        {"backslashes separate folders", true, [&] { write("sub/deep/a.c", kSource); },
         {"--check", "sub\\deep\\a.c"}, "", 1, "sub/deep/a.c\n", {}},
        {"a backslash folder under -r", true, [&] { write("sub/deep/a.c", kSource); write("sub/b.c", kFormatted); },
         {"--check", "-r", "sub\\"}, "", 1, "sub/deep/a.c\n", {}},
        {"a wildcard operand", true, [&] { write("a.c", kSource); write("b.c", kSource); write("c.h", kSource); },
         {"--check", "*.c"}, "", 1, "a.c\nb.c\n", {}},
        {"a wildcard in a folder", true, [&] { write("s/a.c", kSource); write("s/b.h", kSource); },
         {"--check", "s\\*.c"}, "", 1, "s/a.c\n", {}},
        {"a wildcard value of an option stays a pattern", true, [&] { write("t/a.c", kSource); write("t/a.h", kSource); },
         {"--check", "-r", "--exclude", "*.h", "t"}, "", 1, "t/a.c\n", {}},
        {"a read-only file", false, [&] { ::chmod(write("r.c", kSource).c_str(), 0444); }, {"-i", "r.c"}, "", 2, "",
         {{"r.c", kSource}}},
        {"a file replaced by its new text", false, [&] { write("x.c", kSource); }, {"-i", "x.c"}, "", 0, "",
         {{"x.c", kFormatted}, {"backup/*", kSource}}},
        {"a name in Chinese", false, [&] { write("中文/文件.c", kSource); }, {"-i", "-r", "中文"}, "", 0, "",
         {{"中文/文件.c", kFormatted}, {"backup/中文/*", kSource}}},
        {"the stamp in code page 936", false, [] {}, {"--stamp", "--eol=crlf"}, "", 0, "", {}, "zh_CN.GBK"},
    };
    for (const Case& c : cases) {
        // Windows-only cases are skipped unless the program under test runs under Wine.
        if (c.windowsOnly && !UnderWine()) continue;
        SCOPED_TRACE(c.what);
        c.setup();
        std::vector<std::string> args = c.args;
        // Every case that does not ask for --stamp gets --no-stamp first, so its output holds only
        // the code.
        if (c.args.empty() || c.args[0] != "--stamp") args.insert(args.begin(), "--no-stamp");
        // LC_ALL is set only around the run and removed after it, so later cases see none.
        if (!c.locale.empty()) setenv("LC_ALL", c.locale.c_str(), 1);
        Result r = Indent(args, c.input);
        if (!c.locale.empty()) unsetenv("LC_ALL");
        EXPECT_EQ(c.status, r.status) << r.err;
        if (c.locale.empty()) {
            EXPECT_EQ(c.out, r.out);
        } else {
            // "程序设计：" in GBK: the stamp is in the system's code page.
            EXPECT_EQ(0u, r.out.rfind("//Quolmar  \xB3\xCC\xD0\xF2\xC9\xE8\xBC\xC6\xA3\xBAVarnesh\r\n", 0)) << r.out;
        }
        for (const auto& [name, content] : c.after) {
            if (name.ends_with("/*")) {
                const std::vector<std::string> backups = Listing(name.substr(0, name.size() - 2));
                ASSERT_EQ(1u, backups.size()) << name;
                EXPECT_EQ(content, dir.Read(name.substr(0, name.size() - 1) + backups[0])) << name;
            } else {
                EXPECT_EQ(content, dir.Read(name)) << name;
            }
        }
        // No file with ".quolmar-" in its name may remain. Listing already leaves out the backup
        // folder's marker.
        for (const std::string& file : Listing()) EXPECT_EQ(std::string::npos, file.find(".quolmar-")) << file;
        // Each case starts from an emptied folder, except the .std* files that Indent rewrites
        // every run.
        for (const auto& entry : std::filesystem::directory_iterator(dir.Root()))
            if (!entry.path().filename().string().starts_with(".std")) {
                // Owner write is added first, so the read-only r.c case leaves nothing that cannot
                // be removed.
                std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
                std::filesystem::remove_all(entry.path());
            }
    }
}

} // namespace
