#pragma once
// A whole text cut into lines the way the formatter cuts it, each line with the line
// end it had. --lines and --diff need the original line ends, which the streaming
// path drops.
#include <string_view>
#include <vector>

struct SourceLine {
    std::string_view text; // without its line end
    std::string_view end;  // "\r\n", "\r", "\n", or empty for a last line without one
};

struct SourceText {
    std::vector<SourceLine> lines;
    bool stoppedAtNul = false; // the text ended at a NUL byte; nothing after it is here
};

// The views point into `bytes`, which must outlive the result.
SourceText SplitSourceLines(std::string_view bytes);

// The line end --eol=auto writes: the first line's, LF when the text has none.
std::string_view FirstLineEnd(const SourceText& text);
