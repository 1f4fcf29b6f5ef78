#pragma once
// One formatting case as one line of a test: VerifyFormat(expected, input). The
// expected text (LF line ends, no stamp) must come from the input, stay as it is
// when formatted again, come back from a copy with its blanks stripped or messed
// up, and be what the streaming, whole-text and reference paths all give.
#include "ReferenceFormat.h"
#include "Reindent.h"
#include "SourceLines.h"
#include "StreamFormatter.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace verify_detail {

inline std::string Streamed(std::string_view input, IndentSettings settings, size_t chunk,
                            LineKernel kernel = DefaultLineKernel()) {
    StreamFormatter formatter(settings, "\n");
    formatter.UseKernel(kernel);
    formatter.HoldBlanksInMemory(2);
    for (size_t at = 0; at < input.size(); at += chunk)
        if (!formatter.Feed(input.substr(at, chunk))) break;
    formatter.Finish();
    return formatter.Output();
}

inline std::string WholeText(std::string_view input, IndentSettings settings) {
    return Reindent(SplitSourceLines(input), settings, "\n").text;
}

// The reference path's text without its four stamp lines, with LF for CR LF.
inline std::string Reference(std::string_view input, IndentSettings settings) {
    TempDir dir;
    std::string text = ReferenceFormatFile(dir.Write("case.c", std::string(input)), settings, [] { return TDateTime {}; });
    for (int line = 0; line < 4; ++line) text.erase(0, text.find("\r\n") + 2);
    std::string out;
    for (size_t at = 0; at < text.size(); ++at)
        if (!(text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')) out += text[at];
    return out;
}

// Every line with its blanks taken off (variant 0) or with blanks and tabs of
// several lengths added on both sides (1, 2).
inline std::string Messed(std::string_view text, int variant) {
    static const char* kBefore[] = {"", "\t  ", " \t\t\v "};
    static const char* kAfter[] = {"", "  \t", "\f "};
    std::string out;
    size_t n = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        while (!line.empty() && static_cast<unsigned char>(line.front()) <= 32) line.remove_prefix(1);
        out += variant ? kBefore[(n + variant) % 3] : "";
        out += line;
        out += variant ? kAfter[(n + variant) % 3] : "";
        out += '\n';
        ++n;
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return out;
}

// The text with every line given `blanks` blanks at its end (they are trimmed away),
// the last line 200: the kernels take only lines 192 bytes or more before a chunk's
// end, so this puts every line of a short case through them.
inline std::string Padded(std::string_view text, size_t blanks) {
    std::string out;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const bool last = end == std::string_view::npos || end + 1 == text.size();
        out += text.substr(0, end);
        for (size_t i = 0; i < (last ? 200 : blanks); ++i) out += " \t"[i % 2];
        if (end == std::string_view::npos) break;
        out += '\n';
        text.remove_prefix(end + 1);
    }
    return out;
}

} // namespace verify_detail

inline void VerifyFormat(std::string_view expected, std::string_view input, IndentSettings settings = {4, 4}) {
    using namespace verify_detail;
    const std::string want(expected);
    SCOPED_TRACE(testing::PrintToString(std::string(input)));
    for (size_t chunk : {size_t {1}, size_t {3}, size_t {64}, input.size() + 1})
        EXPECT_EQ(want, Streamed(input, settings, chunk)) << "streamed in chunks of " << chunk;
    EXPECT_EQ(want, WholeText(input, settings)) << "whole text";
    EXPECT_EQ(want, Reference(input, settings)) << "reference";
    EXPECT_EQ(want, Streamed(want, settings, want.size() + 1)) << "not stable when formatted again";
    for (int variant : {0, 1, 2})
        EXPECT_EQ(want, Streamed(Messed(want, variant), settings, 5)) << "messed-up copy " << variant;
}

// The same case through each line kernel this machine runs, forced in turn: the text
// as it is, messed up, and padded so that its lines are long, cross 64-byte blocks
// and lie far enough from the chunk's end for the kernel to take them.
inline void VerifyFormatEveryKernel(std::string_view expected, std::string_view input, IndentSettings settings = {4, 4}) {
    using namespace verify_detail;
    const std::string want(expected);
    SCOPED_TRACE(testing::PrintToString(std::string(input)));
    for (LineKernel kernel : AvailableLineKernels()) {
        SCOPED_TRACE(std::string(LineKernelName(kernel)));
        for (size_t blanks : {size_t {0}, size_t {3}, size_t {61}, size_t {130}}) {
            if (input.empty()) break; // padding would add a line
            const std::string padded = Padded(input, blanks);
            for (size_t chunk : {size_t {193}, size_t {4096}, padded.size() + 1})
                EXPECT_EQ(want, Streamed(padded, settings, chunk, kernel)) << blanks << " blanks, chunks of " << chunk;
        }
        for (int variant : {0, 1, 2})
            EXPECT_EQ(want, Streamed(Padded(Messed(want, variant), 64), settings, 1 << 16, kernel)) << "messed-up copy " << variant;
    }
}
