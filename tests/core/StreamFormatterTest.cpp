// The streaming formatter and the line-list path must give the same bytes for
// every input, however it is cut into chunks.
#include "CodePage.h"
#include "ReferenceFormat.h"
#include "StreamFormatter.h"
#include "TempDir.h"
#include "Environment.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

const TDateTime kWhen {2012, 2, 3, 14, 5, 9};
// Stands for LineEnd::Auto among the line-end bytes of these tables.
constexpr std::string_view kAuto = "auto";

std::unique_ptr<StreamFormatter> Formatter(IndentSettings settings, std::string_view eol) {
    return eol == kAuto ? std::make_unique<StreamFormatter>(settings, LineEnd::Auto)
                        : std::make_unique<StreamFormatter>(settings, eol);
}

// The stamp lines with CR LF after each.
std::string Stamp() {
    StreamFormatter formatter({4, 4}, "\r\n");
    formatter.WriteStamp(kWhen);
    return formatter.Output();
}

std::string Streamed(const std::string& bytes, IndentSettings settings, size_t chunk,
                     std::string_view eol = "\r\n", bool stamp = true, LineKernel kernel = DefaultLineKernel(),
                     FormatTally* tally = nullptr) {
    const auto made = Formatter(settings, eol);
    StreamFormatter& formatter = *made;
    formatter.UseKernel(kernel);
    // Blank runs past a few bytes go to the temporary file, output is drained as it
    // fills: the paths a huge input takes, at the sizes of a test.
    formatter.HoldBlanksInMemory(4);
    std::string out;
    formatter.DrainTo([&](std::string_view bytes) { out.append(bytes); }, 100);
    if (stamp) formatter.WriteStamp(kWhen);
    for (size_t at = 0; at < bytes.size(); at += chunk)
        if (!formatter.Feed(std::string_view(bytes).substr(at, chunk))) break;
    formatter.Finish();
    if (tally) *tally = formatter.Tally();
    return out + formatter.Output();
}

TEST(StreamFormatter, MatchesTheLineListPathOnRandomInput) {
    SetSystemCodePage(CodePage::Utf8);
    TempDir dir;
    std::mt19937 random(12345);
    const std::string alphabet[] = {"{", "}", "if (x)", "for", "else", "while", "switch", "case 1:",
                                    "default:", "a;", " ", "\t", "\r", "\n", "\r\n", "\n\r", "\xB3\xCC",
                                    std::string(70, 'x'), std::string(100, ' '), " \t\v\f\x01 \x1F", "defaul",
                                    std::string(40, ' ') + "if" + std::string(30, '\t')};
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        int pieces = static_cast<int>(random() % 60);
        for (int i = 0; i < pieces; ++i) bytes += alphabet[random() % std::size(alphabet)];
        if (round % 25 == 0) bytes.insert(bytes.size() / 2, 1, '\0');
        IndentSettings settings {static_cast<int32_t>(random() % 9), static_cast<int32_t>(random() % 9)};
        std::string expected = ReferenceFormatFile(dir.Write("r.c", bytes), settings, [] { return kWhen; });
        for (size_t chunk : {size_t {1}, size_t {2}, size_t {3}, size_t {7}, size_t {63}, size_t {64}, size_t {65},
                             size_t {4096}})
            ASSERT_EQ(expected, Streamed(bytes, settings, chunk)) << testing::PrintToString(bytes);
    }
}

// Inputs of a few kilobytes, so that the line kernels take most lines: each kernel this
// machine runs, forced in turn, in chunks that cut blocks and segments anywhere.
TEST(StreamFormatter, EveryKernelMatchesTheLineListPathOnRandomInput) {
    SetSystemCodePage(CodePage::Utf8);
    TempDir dir;
    std::mt19937 random(4242);
    const std::string alphabet[] = {"{", "}", "if (x)", "for", "else", "while", "switch", "case 1:", "default:",
                                    "a;", " ", "\t", "\r", "\n", "\r\n", "\n\r", "\n\n\n", "\xB3\xCC",
                                    std::string(70, 'x'), std::string(56, ' '), std::string(57, ' '),
                                    std::string(130, '\t'), " \t\v\f\x01 \x1F", "defaul", "ifx", "{x", std::string(1, '\x7F')};
    for (int round = 0; round < 120; ++round) {
        std::string bytes;
        const int pieces = static_cast<int>(random() % 1500);
        for (int i = 0; i < pieces; ++i) bytes += alphabet[random() % std::size(alphabet)];
        if (round % 20 == 0) bytes.insert(bytes.size() * 3 / 4, 1, '\0');
        const IndentSettings settings {static_cast<int32_t>(random() % 9), static_cast<int32_t>(random() % 9)};
        const std::string expected = ReferenceFormatFile(dir.Write("r.c", bytes), settings, [] { return kWhen; });
        for (LineKernel kernel : AvailableLineKernels())
            for (size_t chunk : {size_t {191}, size_t {192}, size_t {193}, size_t {1000}, size_t {4097}, size_t {1 << 20}})
                ASSERT_EQ(expected, Streamed(bytes, settings, chunk, "\r\n", true, kernel))
                    << LineKernelName(kernel) << ", chunk " << chunk << ", round " << round;
    }
}

// The AVX2 loop looks for LFs only until a CR comes; the segment it comes in is
// taken again. A text of LF lines with one CR (alone, before an LF, after one)
// anywhere around where a segment ends, or at the start or end: each kernel,
// cuts anywhere.
TEST(StreamFormatter, EveryKernelTakesTheFirstCrWhereverItComes) {
    SetSystemCodePage(CodePage::Utf8);
    TempDir dir;
    std::string lines;
    for (int i = 0; lines.size() < 12000; ++i)
        lines += i % 9 == 0 ? "{\n" : i % 9 == 8 ? "}\n" : "  int x" + std::to_string(i) + ";  \n";
    std::vector<size_t> places {0, 1, lines.size() - 1, lines.size()};
    for (size_t at = 4000; at < 4300; at += 11) places.push_back(at);
    for (size_t at : places)
        for (std::string_view cr : {"\r", "\r\n", "\n\r"}) {
            std::string bytes = lines;
            bytes.insert(at, cr);
            bytes += lines;
            const std::string expected = ReferenceFormatFile(dir.Write("r.c", bytes), {4, 4}, [] { return kWhen; });
            for (LineKernel kernel : AvailableLineKernels())
                for (size_t chunk : {size_t {193}, size_t {4097}, size_t {1 << 20}})
                    ASSERT_EQ(expected, Streamed(bytes, {4, 4}, chunk, "\r\n", true, kernel))
                        << LineKernelName(kernel) << ", chunk " << chunk << ", CR at " << at;
        }
}

// The tally beside the bytes: lines held at the 1024-space cap and the depth left open,
// counted from the line-list path's text, with each kernel and cuts anywhere. The
// depth goes up and down across the cap (256 levels of 4), so that plain lines, lead
// lines and blank lines fall on both sides of it.
TEST(StreamFormatter, EveryKernelTalliesTheLinesAtTheCap) {
    SetSystemCodePage(CodePage::Utf8);
    TempDir dir;
    std::mt19937 random(99);
    // Mostly plain lines, whose count the loop takes from the depth without the full step.
    const std::string alphabet[] = {"x;\n", "  y();\n", "\n", "   \n", "a = b;\n", "\tc(d);\n", "if (a)\n",
                                    "else\n", std::string(70, 'z') + "\n", "/* w */\n", "q;  \n"};
    std::string bytes;
    for (int i = 0; i < 250; ++i) bytes += "{\n";
    // Up to 262 levels and down again, forty times.
    for (int wave = 0; wave < 40; ++wave)
        for (const char* brace : {"{\n", "\t}  \n"})
            for (int level = 0; level < 12; ++level) {
                for (int i = 0; i < 20; ++i) bytes += alphabet[random() % std::size(alphabet)];
                bytes += brace;
            }
    const std::string expected = ReferenceFormatFile(dir.Write("r.c", bytes), {4, 4}, [] { return kWhen; });
    uint64_t atCap = 0;
    for (size_t at = 0; at < expected.size(); at = expected.find("\r\n", at) + 2)
        atCap += expected.compare(at, 1024, std::string(1024, ' ')) == 0;
    ASSERT_GT(atCap, 500u);
    ASSERT_LT(atCap, 15000u);
    const int64_t depth = 250;
    for (LineKernel kernel : AvailableLineKernels())
        for (size_t chunk : {size_t {191}, size_t {4097}, size_t {1 << 20}}) {
            FormatTally tally;
            ASSERT_EQ(expected, Streamed(bytes, {4, 4}, chunk, "\r\n", true, kernel, &tally))
                << LineKernelName(kernel) << ", chunk " << chunk;
            EXPECT_EQ(atCap, tally.capped) << LineKernelName(kernel) << ", chunk " << chunk;
            EXPECT_EQ(depth, tally.depth) << LineKernelName(kernel) << ", chunk " << chunk;
        }
}

// The line list path's CR LF text with every line end replaced.
std::string WithEol(std::string text, std::string_view eol) {
    std::string out;
    for (size_t at = 0; at < text.size(); at += 2) {
        const size_t end = text.find("\r\n", at);
        out.append(text, at, end - at).append(eol);
        at = end;
    }
    return out;
}

// The input's first line end as the splitter sees it, LF when there is none.
std::string FirstEol(const std::string& bytes) {
    const std::string text = bytes.substr(0, bytes.find('\0'));
    const size_t at = text.find_first_of("\r\n");
    if (at == std::string::npos || text[at] == '\n') return "\n";
    return text.compare(at, 2, "\r\n") == 0 ? "\r\n" : "\r";
}

TEST(StreamFormatter, AutoEolMatchesTheLineListPathOnRandomInput) {
    SetSystemCodePage(CodePage::Utf8);
    TempDir dir;
    std::mt19937 random(777);
    const std::string alphabet[] = {"{", "}", "if", "x;", " ", "\r", "\n", "\r\n", "\n\r", std::string(1, '\0')};
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        int pieces = static_cast<int>(random() % 20);
        for (int i = 0; i < pieces; ++i) bytes += alphabet[random() % std::size(alphabet)];
        const std::string expected =
            WithEol(ReferenceFormatFile(dir.Write("r.c", bytes), {4, 4}, [] { return kWhen; }), FirstEol(bytes));
        for (size_t chunk = 1; chunk <= bytes.size() + 1; ++chunk)
            ASSERT_EQ(expected, Streamed(bytes, {4, 4}, chunk, kAuto))
                << testing::PrintToString(bytes) << " chunk " << chunk;
    }
}

// Every cut of each input into two chunks, stamp first: the stamp takes the same line end.
TEST(StreamFormatter, AutoEolTakesTheFirstLineEnd) {
    struct Case {
        const char* name;
        std::string input, expected;
    };
    const Case cases[] = {
        {"lf", "{\nx;\n}\n", "S{\n    x;\n}\n"},
        {"crlf", "{\r\nx;\r\n}", "S{\r\n    x;\r\n}\r\n"},
        {"cr", "{\rx;\r}\r", "S{\r    x;\r}\r"},
        {"mixed, crlf first", "{\r\nx;\n}\r", "S{\r\n    x;\r\n}\r\n"},
        {"mixed, lf first", "{\nx;\r\n}\r", "S{\n    x;\n}\n"},
        {"lf cr is lf", "{\n\rx;", "S{\n    \n    x;\n"},
        {"cr at the end", "x;\r", "Sx;\r"},
        {"none", "x;", "Sx;\n"},
        {"empty", "", "S"},
        {"nul before the line end", std::string("x;\0\r\n", 5), "Sx;\n"},
        {"cr then nul", std::string("x;\r\0\n", 5), "Sx;\r"},
    };
    for (const Case& c : cases) {
        const std::string eol = FirstEol(c.input);
        std::string expected = c.expected;
        expected.replace(0, 1, WithEol(Stamp(), eol));
        for (size_t cut = 0; cut <= c.input.size(); ++cut) {
            StreamFormatter formatter({4, 4}, LineEnd::Auto);
            formatter.WriteStamp(kWhen);
            formatter.Feed(std::string_view(c.input).substr(0, cut));
            formatter.Feed(std::string_view(c.input).substr(cut));
            formatter.Finish();
            EXPECT_EQ(expected, formatter.Output()) << c.name << ", cut at " << cut;
            EXPECT_EQ(eol, formatter.Eol()) << c.name;
        }
    }
}

// Lines far longer than a chunk: their text streams out, a blank run inside one is
// held back (past a few bytes on disk) and written or dropped by what follows it.
TEST(StreamFormatter, LongLinesAndBlankRunsMatchTheLineListPath) {
    SetSystemCodePage(CodePage::Utf8);
    TempDir dir;
    const std::string x(300000, 'x'), blanks = [] {
        std::string run;
        for (int i = 0; run.size() < 300000; ++i) run += " \t\v\f\x01\x1F"[i % 6];
        return run;
    }();
    const std::string cases[] = {
        x,
        "{\n" + x + "\n}\n",
        "{\nif" + blanks + "(x)\ny;\n}\n",
        "{\na;" + blanks + "\r\nb;\n",
        blanks + "}" + blanks + "\n" + blanks + "\r" + blanks,
        "{\n" + blanks + "default" + x + blanks,
        "{\n" + blanks + "d" + blanks + "efault:\nx;\n",
        x + blanks + "\r",
    };
    for (const std::string& bytes : cases) {
        const std::string expected = ReferenceFormatFile(dir.Write("r.c", bytes), {4, 4}, [] { return kWhen; });
        for (std::string_view eol : {std::string_view("\r\n"), kAuto}) {
            const std::string want = eol == "\r\n" ? expected : WithEol(expected, FirstEol(bytes));
            for (size_t chunk : {size_t {1000}, size_t {4096}, size_t {65537}})
                ASSERT_EQ(want, Streamed(bytes, {4, 4}, chunk, eol))
                    << "case " << (&bytes - cases) << ", chunk " << chunk << ", eol " << eol.size();
        }
    }
}

// A long blank run with nowhere to go is an error that says so, not a crash or a
// silently shortened line.
TEST(StreamFormatter, NoRoomForABlankRunIsAClearError) {
    TemporaryFolderAs nowhere("/nonexistent-quolmar-dir");
    StreamFormatter formatter({4, 4}, "\n");
    formatter.HoldBlanksInMemory(8);
    formatter.Feed("x");
    try {
        formatter.Feed(std::string(100, ' '));
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string::npos, std::string(error.what()).find("temporary file")) << error.what();
    }
}

TEST(StreamFormatter, LineEndChoice) {
    StreamFormatter formatter({4, 4}, "\n");
    formatter.Feed("{\r\nx;\r\n}");
    formatter.Finish();
    EXPECT_EQ("{\n    x;\n}\n", formatter.Output());
}

} // namespace
