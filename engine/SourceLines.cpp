#include "SourceLines.h"

#include "LineSplitter.h"

SourceText SplitSourceLines(std::string_view bytes) {
    SourceText result;
    // One chunk for the whole text: each line is then followed, in `bytes`, by its
    // own line end, so the offsets alone tell which one it was.
    LineSplitter splitter;
    size_t at = 0;
    auto take = [&](std::string_view line) {
        size_t end = at + line.size();
        size_t endSize = 0;
        if (end < bytes.size() && bytes[end] == '\n') endSize = 1;
        else if (end < bytes.size() && bytes[end] == '\r')
            endSize = end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1;
        result.lines.push_back({bytes.substr(at, line.size()), bytes.substr(end, endSize)});
        at = end + endSize;
    };
    splitter.Feed(bytes, take);
    splitter.Finish(take);
    result.stoppedAtNul = splitter.Stopped();
    return result;
}

std::string_view FirstLineEnd(const SourceText& text) {
    if (!text.lines.empty() && !text.lines.front().end.empty()) return text.lines.front().end;
    return "\n";
}
