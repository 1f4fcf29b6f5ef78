// .editorconfig lookups: the mapping, the per-folder cache staying exact, errors.
#include "EditorConfig.h"

#include "../core/TempDir.h"

#include <gtest/gtest.h>

namespace {

// "w=N eol=LF tabs" (what is set), or "error: ..."
std::string Style(EditorConfig& config, const std::string& path) {
    const FileStyle style = config.For(path);
    if (!style.error.empty()) return "error: " + style.error;
    std::string out;
    if (style.width) out += "w=" + std::to_string(*style.width) + " ";
    if (style.eol) out += std::string("eol=") + (*style.eol == LineEnd::Lf ? "LF" : *style.eol == LineEnd::CrLf ? "CRLF" : "CR") + " ";
    if (style.tabs) out += "tabs ";
    return out;
}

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

TEST(EditorConfig, NearerFilesWinAndRootStopsTheSearch) {
    TempDir dir;
    dir.Write(".editorconfig", "[*]\nindent_size = 9\n");
    dir.Write("p/.editorconfig", "root = true\n[*.c]\nend_of_line = lf\n");
    dir.Write("p/q/.editorconfig", "[*.c]\nindent_size = 2\n");
    EditorConfig config;
    EXPECT_EQ("w=2 eol=LF ", Style(config, dir.Path("p/q/a.c")));
    EXPECT_EQ("eol=LF ", Style(config, dir.Path("p/a.c")));
    // Folders without a file of their own share their nearest one's answers, and only those.
    EXPECT_EQ("eol=LF ", Style(config, dir.Path("p/s/t/a.c")));
    EXPECT_EQ("w=2 eol=LF ", Style(config, dir.Path("p/q/r/a.c")));
    EXPECT_EQ("eol=LF ", Style(config, dir.Path("p/s/b.c")));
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
    std::filesystem::current_path(dir.Path("p"));
    EditorConfig config;
    EXPECT_EQ("w=3 ", Style(config, "a.c"));
    EXPECT_EQ("w=3 ", Style(config, "./sub/../b.c"));
    std::filesystem::current_path(here);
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
    EXPECT_EQ("w=2 ", Style(config, dir.Path("good/a.c")));
}

TEST(EditorConfig, SectionShapes) {
    for (const char* simple : {"*", "*.c", "*.c++", "*.{c,h}", "*.{cc,hh,inl}"}) EXPECT_TRUE(IsSimpleSection(simple)) << simple;
    for (const char* other : {"a.c", "*.tar.gz", "*.{c,}", "*.[ch]", "src/*.c", "**.c", "*.*", "*.", "*.{}", "*c"})
        EXPECT_FALSE(IsSimpleSection(other)) << other;
    EXPECT_EQ("c", ExtensionKey("a.c"));
    EXPECT_EQ("gz", ExtensionKey("a.tar.gz"));
    EXPECT_EQ("/", ExtensionKey("Makefile"));
}

} // namespace
