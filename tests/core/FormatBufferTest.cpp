// The streaming path into one buffer gives the line list path's bytes, and
// refuses what is larger than the limit before reading it.
#include "CodePage.h"
#include "Exceptions.h"
#include "FormatBuffer.h"
#include "ReferenceFormat.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// A fixed clock, so the stamp lines that both paths write carry the same time and their bytes can
// be compared.
const TDateTime kWhen {2012, 2, 3, 14, 5, 9};
TDateTime FixedClock() { return kWhen; }
// 2^40 bytes is far above any file these tests write, so the size check never fires in the
// comparisons.
constexpr size_t kNoLimit = size_t(1) << 40;

class FormatBuffer : public ::testing::Test {
protected:
    // SetUp and TearDown both reset the code page to UTF-8 because SameBytesAsTheLineList switches
    // it to GBK, and the stamp bytes depend on it.
    void SetUp() override { SetSystemCodePage(CodePage::Utf8); }
    void TearDown() override { SetSystemCodePage(CodePage::Utf8); }
    // Both paths on the same file must give the same bytes.
    void Same(const std::string& bytes, IndentSettings settings = {}) {
        // Every call rewrites the same src.c in the fixture's temporary folder.
        const std::string path = dir.Write("src.c", bytes);
        // On failure only the first 80 input bytes are printed, which keeps the message short for
        // the 300000-brace input.
        EXPECT_EQ(ReferenceFormatFile(path, settings, FixedClock), FormatSourceBuffer(path, settings, kNoLimit, FixedClock))
            << ::testing::PrintToString(bytes.substr(0, 80));
    }
    TempDir dir;
};

TEST_F(FormatBuffer, SameBytesAsTheLineList) {
    // The inputs cover empty text, LF, CR and LF CR ends, a NUL inside and alone, a BOM, high
    // bytes, and one 300000-byte line.
    for (const std::string& bytes : {std::string(), std::string("int main()\n{\nreturn 0;\n}\n"), std::string("{\rx;\r}\r"),
                                     std::string("{\n\rx;\n\r}"), std::string("{\nx;\0\n}\n", 8), std::string("\0", 1),
                                     std::string("\xEF\xBB\xBF{\nx;\n}"), std::string("if (a)\nb;\nelse\nc;\n"),
                                     std::string("  \xB3\xCC\xD0\xF2  \r\n\t{\t\n"), std::string(300000, '{')})
        Same(bytes);
    // Unit and body widths of 2 instead of the defaults.
    Same("if (a)\nb;\n{\nc;\n}\n", {2, 2});
    SetSystemCodePage(CodePage::Gbk); // the stamp lines in GBK
    Same("{\nx;\n}\n");
}

TEST_F(FormatBuffer, SameBytesOnRandomFilesAcrossChunks) {
    // The fixed seed makes the random files the same on every run.
    std::mt19937 rng(8);
    const char pieces[] = {'{', '}', '\r', '\n', ' ', '\t', 'i', 'f', 'x', ';', '\xB3', '\0'};
    for (int round = 0; round < 20; ++round) {
        std::string bytes;
        const size_t size = std::uniform_int_distribution<size_t>(0, 600000)(rng); // past one read chunk
        // sizeof pieces is 12 and NUL is last, so odd rounds pick up to index 11 with NUL and even
        // rounds stop at 10 without it.
        std::uniform_int_distribution<size_t> pick(0, sizeof pieces - (round % 2 ? 1 : 2)); // half without NUL
        while (bytes.size() < size) bytes += pieces[pick(rng)];
        Same(bytes);
    }
}

TEST_F(FormatBuffer, RefusesWhatIsLargerThanTheLimit) {
    // The file is 2000 bytes against a 1000-byte limit, so it must be refused by its size alone.
    const std::string path = dir.Write("big.c", std::string(2000, 'x'));
    try {
        FormatSourceBuffer(path, {}, 1000, FixedClock);
        FAIL() << "no error";
    } catch (const EFileTooLarge& e) {
        EXPECT_EQ(e.Message(), "Cannot open file " + path +
                                   ": it is larger than 1000 bytes, the most this window can hold in the memory available");
    }
    // A small file whose formatted text outgrows the limit: deep braces, wide indents.
    const std::string deep = dir.Write("deep.c", std::string(400, '{'));
    std::string nested;
    for (int i = 0; i < 200; ++i) nested += "{\n";
    const std::string deepLines = dir.Write("deep-lines.c", nested);
    // One line of 400 braces stays within 1000 bytes once formatted.
    EXPECT_NO_THROW(FormatSourceBuffer(deep, {8, 8}, 1000, FixedClock));
    try {
        // 200 lines of one brace each, with widths 8 and 8, push the indents toward the 1024-space
        // cap, so a 400-byte input passes 100000 formatted bytes.
        FormatSourceBuffer(deepLines, {8, 8}, 100000, FixedClock);
        FAIL() << "no error";
    } catch (const EFileTooLarge& e) {
        // Only this phrase is checked, not the whole message.
        EXPECT_NE(e.Message().find(": its formatted text is larger than 100000 bytes"), std::string::npos) << e.Message();
    }
}

TEST_F(FormatBuffer, OpenErrorsNameThePath) {
    EXPECT_THROW(FormatSourceBuffer(dir.Path("missing.c"), {}, kNoLimit, FixedClock), EFOpenError);
    try {
        // A folder path fails to open, and the message is the path alone with no reason after it.
        FormatSourceBuffer(dir.Root(), {}, kNoLimit, FixedClock);
        FAIL() << "a folder opened";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file " + dir.Root());
    }
}

} // namespace
