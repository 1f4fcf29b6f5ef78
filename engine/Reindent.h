#pragma once
// Formatting line by line, each line with its own line end: the path of --lines
// and --diff, which need the original line ends the streaming formatter drops.
// Gives the same bytes as the streaming formatter for the lines it formats.
#include "FormatTally.h"
#include "Indent.h"
#include "LineEnd.h"
#include "LineRanges.h"
#include "SourceLines.h"

#include <string>
#include <vector>

// Lines the rules do not understand, kept as they are (their leading blanks
// exactly) and not seen by the rules: --keep.
struct KeepLines {
    bool comments = false;      // inside a /* */ comment, after its first line
    bool continuations = false; // after a line ending in a backslash
    bool preprocessor = false;  // starting with '#'
    bool Any() const { return comments || continuations || preprocessor; }
};

class LineReindenter {
public:
    // With `only`, a line outside its ranges stays byte for byte as it was, its line
    // end too; the indent state still runs over every line, so the lines inside get
    // the indent of their place in the file. With padBlank false an empty line
    // stays empty instead of getting its indent.
    LineReindenter(IndentSettings settings, LineEnd eol, const LineRanges* only = nullptr, bool padBlank = true,
                   KeepLines keep = {});
    // Every formatted line ends with these bytes.
    LineReindenter(IndentSettings settings, std::string_view eolBytes, const LineRanges* only = nullptr,
                   bool padBlank = true);

    // The next line formatted, with its line end; valid until the next call.
    std::string_view Format(const SourceLine& line);
    FormatTally Tally() const { return {state_.BraceDepth, capped_}; }

private:
    IndentSettings settings_;
    const LineRanges* only_;
    bool padBlank_;
    KeepLines keep_;
    bool inComment_ = false; // the line starts inside a /* */ comment
    bool continued_ = false; // the line before ended in a backslash
    std::string eol_; // empty with LineEnd::Auto until the first line tells
    IndentState state_;
    uint64_t number_ = 0;
    uint64_t capped_ = 0;
    std::string out_;
};

struct Reindented {
    std::string text;
    std::vector<size_t> starts; // where each line begins in text, and text.size() last
    std::string_view Line(size_t i) const { return std::string_view(text).substr(starts[i], starts[i + 1] - starts[i]); }
};

// A whole text formatted line by line, as LineReindenter does it.
Reindented Reindent(const SourceText& source, IndentSettings settings, std::string_view eol,
                    const LineRanges* only = nullptr, bool padBlank = true);
