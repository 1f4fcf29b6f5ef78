#pragma once
// The formatter fed in chunks: the same splitting, trimming and indentation step as
// the line list path, written line by line into a buffer the caller drains. Memory
// stays bounded by the longest line, whatever the input size.
#include "Indent.h"
#include "LineSplitter.h"
#include "SysUtils.h"

#include <string>

class StreamFormatter {
public:
    StreamFormatter(IndentSettings settings, std::string_view eol) : settings_(settings), eol_(eol) {}

    // The four stamp lines, each followed by the line end.
    void WriteStamp(const TDateTime& when);
    // Returns false once a NUL byte ended the text: the rest is ignored.
    bool Feed(std::string_view chunk);
    void Finish();

    // Formatted bytes so far; the caller writes and clears it.
    std::string& Output() { return out_; }
    bool StoppedAtNul() const { return splitter_.Stopped(); }

private:
    void Line(std::string_view raw);

    IndentSettings settings_;
    std::string eol_;
    IndentState state_;
    LineSplitter splitter_;
    std::string out_;
};
