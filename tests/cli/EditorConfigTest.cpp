// .editorconfig lookups: the mapping, the per-folder cache staying exact, errors.
#include "EditorConfig.h"

#include "../core/TempDir.h"

#include <gtest/gtest.h>

namespace {

// "w=N eol=LF tabs" (what is set), or "error: ..."
std::string Style(EditorConfig& config, const std::string& path) {
    // Any error text returned by For replaces the whole answer, so a malformed file shows as
    // "error: ..." and never as a partial style.
    const FileStyle style = config.For(path);
    if (!style.error.empty()) return "error: " + style.error;
    std::string out;
    // Each property is optional and is added only when set, each followed by a blank: width 2 with
    // CRLF gives "w=2 eol=CRLF ", and nothing set gives "".
    if (style.width) out += "w=" + std::to_string(*style.width) + " ";
    if (style.eol) out += std::string("eol=") + (*style.eol == LineEnd::Lf ? "LF" : *style.eol == LineEnd::CrLf ? "CRLF" : "CR") + " ";
    if (style.tabs) out += "tabs ";
    return out;
}

// Later sections override earlier ones. For a.h, [*] sets 2, then [*.h] has indent_size = tab with
// tab_width = 3, so the width is 3 with no "tabs", which comes only from indent_style. For a.odd,
// the unknown values leave nothing set, not even the [*] width. Makefile, having no extension,
// still matches [*].
TEST(EditorConfig, MapsTheThreeProperties) {
    TempDir dir;
    dir.Write(".editorconfig", "root = true\n[*]\nindent_size = 2\n[*.h]\nindent_size = tab\ntab_width = 3\n"
                               "[*.{cc,hh}]\nend_of_line = CRLF\n[*.cr]\nend_of_line = cr\nindent_style = tab\n"
                               "[*.odd]\nindent_size = wide\nend_of_line = sometimes\n");
    EditorConfig config;
    const std::pair<const char*, const char*> cases[] = {
        {"a.c", "w=2 "},     {"a.h", "w=3 "},          {"sub/deep/a.cc", "w=2 eol=CRLF "}, {"b.hh", "w=2 eol=CRLF "},
        {"a.cr", "w=2 eol=CR tabs "}, {"a.odd", ""},   {"Makefile", "w=2 "},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(expected, Style(config, dir.Path(name))) << name;
}

// The top file sets width 9, but p's root = true stops the search there, so nothing under p sees
// it, while other/a.h does.
TEST(EditorConfig, NearerFilesWinAndRootStopsTheSearch) {
    TempDir dir;
    dir.Write(".editorconfig", "[*]\nindent_size = 9\n");
    dir.Write("p/.editorconfig", "root = true\n[*.c]\nend_of_line = lf\n");
    dir.Write("p/q/.editorconfig", "[*.c]\nindent_size = 2\n");
    EditorConfig config;
    // The nearer file p/q gives the width and the farther file p gives the line ending, so both
    // are merged into one answer.
    EXPECT_EQ("w=2 eol=LF ", Style(config, dir.Path("p/q/a.c")));
    EXPECT_EQ("eol=LF ", Style(config, dir.Path("p/a.c")));
    // Folders without a file of their own share their nearest one's answers, and only those.
    EXPECT_EQ("eol=LF ", Style(config, dir.Path("p/s/t/a.c")));
    // r has no file of its own, so its nearest is p/q and the answer must carry q's width, not the
    // one cached for p/s.
    EXPECT_EQ("w=2 eol=LF ", Style(config, dir.Path("p/q/r/a.c")));
    EXPECT_EQ("eol=LF ", Style(config, dir.Path("p/s/b.c")));
    // The only section in p is [*.c], so a .h file there gets no properties at all.
    EXPECT_EQ("", Style(config, dir.Path("p/a.h")));
    EXPECT_EQ("w=9 ", Style(config, dir.Path("other/a.h")));
}

TEST(EditorConfig, SectionsNamingFilesAreLookedUpPerFile) {
    // The cache keys on the extension; a section that tells two .c files apart must
    // not be answered from it.
    TempDir dir;
    dir.Write(".editorconfig", "root = true\n[*.c]\nindent_size = 2\n[special.c]\nindent_size = 6\n"
                               "[lib/**.c]\nindent_size = 7\n");
    EditorConfig config;
    // This first .c answer may be cached under the key "c"; the next two lookups check that a
    // cached answer is not reused for them.
    EXPECT_EQ("w=2 ", Style(config, dir.Path("a.c")));
    EXPECT_EQ("w=6 ", Style(config, dir.Path("special.c")));
    EXPECT_EQ("w=2 ", Style(config, dir.Path("b.c")));
    EXPECT_EQ("w=7 ", Style(config, dir.Path("lib/x/y.c")));
}

TEST(EditorConfig, RelativePathsAndNoFileAtAll) {
    TempDir dir;
    dir.Write("p/.editorconfig", "root = true\n[*]\nindent_size = 3\n");
    dir.Write("q/x", "");
    const std::filesystem::path here = std::filesystem::current_path();
    // The working folder is process-wide, so it is set back below before the next lookup and
    // before other tests run.
    std::filesystem::current_path(dir.Path("p"));
    EditorConfig config;
    EXPECT_EQ("w=3 ", Style(config, "a.c"));
    // "./sub/../b.c" must resolve to the same folder as a.c, giving the same width.
    EXPECT_EQ("w=3 ", Style(config, "./sub/../b.c"));
    std::filesystem::current_path(here);
    // A fresh instance is used so that nothing cached by config can answer for q.
    EditorConfig none;
    // Only what lies above the temporary folder could answer here, which tests do not control:
    // at least it must not fail.
    EXPECT_EQ(std::string::npos, Style(none, dir.Path("q/a.c")).find("error"));
}

TEST(EditorConfig, MalformedFileNamesItselfAndTheLine) {
    TempDir dir;
    dir.Write("bad/.editorconfig", "root = true\n[*.c]\nindent_size = 2\nthis is no property\n");
    dir.Write("good/.editorconfig", "root = true\n[*.c]\nindent_size = 2\n");
    EditorConfig config;
    EXPECT_EQ("error: " + dir.Path("bad/.editorconfig") + ":4: malformed line in .editorconfig",
              Style(config, dir.Path("bad/a.c")));
    // An error in one folder's file does not spoil another folder's answers in the same instance.
    EXPECT_EQ("w=2 ", Style(config, dir.Path("good/a.c")));
}

TEST(EditorConfig, SectionShapes) {
    // Only "*", "*." plus a name, or "*.{...}" with non-empty alternatives count as simple.
    // Anything with a path, "**", a character class, an empty alternative or more than one dot is
    // not.
    for (const char* simple : {"*", "*.c", "*.c++", "*.{c,h}", "*.{cc,hh,inl}"}) EXPECT_TRUE(IsSimpleSection(simple)) << simple;
    for (const char* other : {"a.c", "*.tar.gz", "*.{c,}", "*.[ch]", "src/*.c", "**.c", "*.*", "*.", "*.{}", "*c"})
        EXPECT_FALSE(IsSimpleSection(other)) << other;
    // The key is what follows the last dot; a name with no dot gets "/", which no extension can
    // equal.
    EXPECT_EQ("c", ExtensionKey("a.c"));
    EXPECT_EQ("gz", ExtensionKey("a.tar.gz"));
    EXPECT_EQ("/", ExtensionKey("Makefile"));
}

} // namespace

namespace {

// Our reading of .editorconfig files against the library's, on written cases and
// on many made at random: every answer the same, for every file of a small tree.
class SameAsTheLibrary : public ::testing::Test {
protected:
    // Fresh instances on each call keep either cache from carrying over between configurations.
    // The instance built with false serves as the reference, and the first file they disagree on
    // stops the comparison with all three files printed.
    void Compare(const std::string& top, const std::string& sub, const std::string& deep = "") {
        TempDir dir;
        dir.Write("t/.editorconfig", top);
        dir.Write("t/x/.editorconfig", sub);
        if (!deep.empty()) dir.Write("t/x/y/z/.editorconfig", deep);
        EditorConfig own, library(false);
        for (const char* file : kFiles) {
            const std::string path = dir.Path(std::string("t/") + file);
            ASSERT_EQ(Style(library, path), Style(own, path))
                << file << "\n--- t/.editorconfig\n" << top << "--- t/x/.editorconfig\n" << sub << "--- deep\n" << deep;
        }
    }

    // The names exercise edge cases: no dot, a leading dot, two dots, a comma, braces, digits for
    // {1..3} ranges, and depths that reach both x's file and the deep one under x/y/z.
    static constexpr const char* kFiles[] = {
        "a.c", "b.h", "ab.c", "a", ".c", "Makefile", "a.tar.gz", "a,b.c", "x/a.c", "x/b.h", "x/y/a.c", "x/y/z/b.c",
        "x/y/z/w/ab.h", "a/b/c.h", "xa.c", "x/{a}.c", "b/x/a.c", "x/1.c", "x/12.c",
    };
};

TEST_F(SameAsTheLibrary, WrittenCases) {
    const std::pair<const char*, const char*> cases[] = {
        {"root=true\n[*]\nindent_size=2\n", "[*.c]\nindent_size=3\n"},
        {"root = true\n[/a.c]\nindent_size = 4\n[x/*.c]\nindent_size = 5\n", "[/b.h]\nindent_size=6\n"},
        {"root=true\n[**/b.c]\nindent_size=2\n[x/**/b.c]\nindent_size=7\n[x/**/a.c]\nend_of_line=crlf\n", ""},
        {"root=true\n[{a,b}.c]\nindent_size=2\n[*.{c,h}]\nend_of_line=CR\n[a?.c]\nindent_style=tab\n", ""},
        {"root=true\n[*]\nindent_style=tab\n[*.h]\ntab_width=3\n[*.c]\nindent_size=tab\n", "root=true\n[*]\nIndent_Size=Tab\n"},
        {"\xEF\xBB\xBFroot=true\r\n[*]\r\nindent_size : 8\r\nend_of_line = LF\r\n", "[a.c]\nindent_size=\n"},
        {"root=true\nindent_size=3\n[*]\n  indent_size = 2\n\tend_of_line = lf  \n", "[*]\nindent_size = 4 # inline\n"},
        {"root=true\n[x/{a,b/**}.c]\nindent_size=2\n[{x/y,a/b}/**]\nindent_size=9\n", "[**]\nindent_size=11\n"},
        {"root=true\n[[ab].c]\nindent_size=2\n[{1..3}.c]\nindent_size=3\n[\\*.c]\nindent_size=4\n", "[{a}.c]\nindent_size=5\n"},
        {"root=true\n[*]\nindent_size=2\n[*.c\nindent_size=3\n", ""},
        {"root=true\n[*]\nindent_size=2\nno value here\n", "[*]\nindent_size=4\n"},
        {"[*]\nindent_size=2\n", "root=true\n[*.c]\nindent_size=3\n"},
        {"root=true\n[a,b.c]\nindent_size=2\n[*,*]\nindent_size=3\n[}{.c]\nindent_size=4\n", ""},
    };
    for (const auto& [top, sub] : cases) Compare(top, sub);
    Compare("root=true\n[*]\nindent_size=1\n", "[y/**]\nindent_size=2\n", "root=true\n[*.c]\nindent_size=3\n");
}

TEST_F(SameAsTheLibrary, MadeAtRandom) {
    const char* pieces[] = {"a", "b", "c", ".c", ".h", "x/", "y/", "/", "*", "**", "?", "{a,b}", "{c,*.h}",
                            "{,a}", "**/", "/**/", "{x/,}", ".", "z", "1", "{1..2}", "[ab]", "{a}", ","};
    const char* keys[] = {"indent_size", "tab_width", "indent_style", "end_of_line", "INDENT_SIZE", "other"};
    const char* values[] = {"2", "4", "tab", "Tab", "wide", "3", "8", "space", "lf", "CRLF", "cr", "auto", ""};
    // A fixed seed makes the 400 configurations the same on every run, so any failure can be
    // reproduced.
    uint32_t seed = 20261216;
    auto next = [&](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of a linear congruential generator repeat with short periods, so they are
        // shifted away before the modulo.
        return (seed >> 8) % n;
    };
    auto config = [&] {
        std::string text = next(3) == 0 ? "root = true\n" : "";
        for (uint32_t s = 0, sections = 1 + next(4); s < sections; ++s) {
            std::string name;
            for (uint32_t p = 0, n = 1 + next(4); p < n; ++p) name += pieces[next(std::size(pieces))];
            text += "[" + name + "]\n";
            for (uint32_t k = 0, n = 1 + next(3); k < n; ++k)
                text += std::string(keys[next(std::size(keys))]) + " = " + values[next(std::size(values))] + "\n";
        }
        return text;
    };
    for (int round = 0; round < 400; ++round) {
        // The top file is always root = true, so nothing above the temporary folder can change
        // either reading.
        const std::string top = "root = true\n" + config();
        const std::string sub = config();
        Compare(top, sub, next(4) == 0 ? config() : "");
        // An ASSERT failure inside Compare only returns from Compare, so the loop is stopped here
        // after the first mismatch.
        if (HasFatalFailure()) return;
    }
}

} // namespace
