#pragma once
// A whole text formatted line by line, optionally only some of its lines. Gives the
// same bytes as the streaming formatter for the lines it formats.
#include "Indent.h"
#include "LineRanges.h"
#include "SourceLines.h"

#include <string>
#include <vector>

struct Reindented {
    std::string text;
    std::vector<size_t> starts; // where each line begins in text, and text.size() last
    std::string_view Line(size_t i) const { return std::string_view(text).substr(starts[i], starts[i + 1] - starts[i]); }
};

// Every line trimmed, indented and followed by `eol`. With `only`, a line outside
// its ranges stays byte for byte as it was, its line end too; the indent state still
// runs over every line, so the lines inside get the indent of their place in the file.
// With padBlank false an empty line stays empty instead of getting its indent.
Reindented Reindent(const SourceText& source, IndentSettings settings, std::string_view eol,
                    const LineRanges* only = nullptr, bool padBlank = true);
