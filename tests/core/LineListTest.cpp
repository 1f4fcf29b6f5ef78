/*
 * Tests TStringList, the line list. LoadFromFile splits at LF, CR LF and lone CR, stops at the
 * first NUL, and keeps all other bytes of a line, BOM and blanks included. The edit calls check
 * their index bounds, and GetTextStr and SaveToFile end each item with CR LF. Failed opens,
 * creates and writes throw typed errors with fixed messages.
 */
#include "Exceptions.h"
#include "StringList.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> Load(const std::string& bytes) {
    // Each call writes its input into its own temporary folder.
    TempDir dir;
    std::string path = dir.Write("in.txt", bytes);
    TStringList list;
    list.LoadFromFile(path);
    std::vector<std::string> lines;
    for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Get(i));
    return lines;
}

using Lines = std::vector<std::string>;

TEST(LineList, LoadingSplitsAtEveryLineEndStyle) {
    // A final line end adds no empty item, so "\n" gives one empty line; "a\r\r\nb" gives a lone
    // CR after a, then CR LF ending an empty line.
    const std::pair<std::string, Lines> cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"\n", {""}},
        {"\r\n\r\n", {"", ""}},
        {"a\r\r\nb", {"a", "", "b"}},
        {std::string("a\nb\0c\nd", 7), {"a", "b"}},
        {std::string("\0abc", 4), {}},
        {std::string("a\r\0\nb", 5), {"a"}},
        {"\xEF\xBB\xBFx\n", {"\xEF\xBB\xBFx"}},
        {" \t a \t\n", {" \t a \t"}},
    };
    for (const auto& [bytes, lines] : cases) EXPECT_EQ(lines, Load(bytes)) << testing::PrintToString(bytes);
}

TEST(LineList, LoadingAcrossChunkBoundaries) {
    // A CR LF, a long line and a NUL that fall across the 64 KiB read size.
    std::string big(65535, 'x');
    // The 65535 x's put the CR on the last byte of the first 64 KiB read and the LF on the first
    // byte of the next, and they must still count as one line end.
    EXPECT_EQ((Lines {big, "y"}), Load(big + "\r\ny"));
    // Here the LF ends the first read and the CR starts the next, which gives two line ends, as LF
    // CR does anywhere.
    EXPECT_EQ((Lines {big + "x", "", "y"}), Load(big + "x\n\ry"));
    std::string longLine(200000, 'z');
    EXPECT_EQ((Lines {"a", longLine}), Load("a\n" + longLine + std::string("\0tail", 5)));
}

TEST(LineList, ListOperationsAndJoin) {
    TStringList list;
    EXPECT_EQ("", list.GetTextStr());
    list.Add("b");
    list.Insert(0, "a");
    // Append stores "c\r\nd" as one item, so Count still counts it once, while the joined text
    // shows it as two lines.
    list.Append("c\r\nd"); // one item, line breaks and all
    list.Insert(3, "e");
    EXPECT_EQ(4, list.Count());
    list.Delete(1);
    EXPECT_EQ("a\r\nc\r\nd\r\ne\r\n", list.GetTextStr());
    // After Delete, three items are left, so index 3 is out of range.
    EXPECT_THROW(list.Get(3), Exception);
    // Insert takes an index up to Count (Insert(3) above appended), and 5 lies past it.
    EXPECT_THROW(list.Insert(5, "x"), Exception);
}

TEST(LineList, SaveWritesEveryItemWithCrLf) {
    TempDir dir;
    TStringList list;
    list.Add("x");
    list.Add("");
    std::string path = dir.Path("out.txt");
    dir.Write("out.txt", "old content that is longer");
    list.SaveToFile(path);
    // The longer old content is gone, so saving replaces the file rather than writing over its
    // start.
    EXPECT_EQ("x\r\n\r\n", dir.Read("out.txt"));
}

TEST(LineList, FileErrorsCarryTheirMessages) {
    TempDir dir;
    TStringList list;
    list.Add("keep");
    try {
        list.LoadFromFile(dir.Path("missing.c"));
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ("Cannot open file " + dir.Path("missing.c"), e.Message());
    }
    // The failed load left the list as it was.
    EXPECT_EQ(1, list.Count());
    // An empty name gives the folder's own path.
    EXPECT_THROW(list.LoadFromFile(dir.Path("")), EFOpenError); // a folder
    try {
        list.SaveToFile(dir.Path("no/such/dir.c"));
        FAIL();
    } catch (const EFCreateError& e) {
        EXPECT_EQ("Cannot create file " + dir.Path("no/such/dir.c"), e.Message());
    }
    try {
        // /dev/full opens but refuses every write, so this is a write error, not a create error.
        list.SaveToFile("/dev/full");
        FAIL();
    } catch (const EWriteError& e) {
        EXPECT_EQ("Stream write error", e.Message());
    }
}

} // namespace
