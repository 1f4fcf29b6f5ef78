#pragma once
// The indentation engine: how many spaces stand in front of every trimmed line,
// from the line's first characters and two values carried over from the lines
// before it (the brace depth and the pending rule).
#include "StringList.h"

#include <cstdint>
#include <string_view>
#include <vector>

// No line ever gets more spaces than this, whatever the settings: a selector value
// like 2147483647 must not ask for gigabytes of spaces. Real code stays far below.
inline constexpr int64_t kIndentCap = 1024;

struct IndentSettings {
    int32_t IndentUnit = 4; // spaces per brace level
    int32_t BodyIndent = 4; // extra spaces of the one line after a keyword line
};

// What the lines before leave for the next one. Starts at depth 0, nothing pending.
struct IndentState {
    int64_t BraceDepth = 0;
    int PendingMode = 0; // 0 nothing, 1 body pending, 2 case body
};

// One line's step: returns its count (0 .. kIndentCap) and updates the state.
// Computed in 64 bits, so settings outside 0..8 can neither overflow nor go negative.
int32_t IndentStep(IndentState& state, std::string_view trimmedLine, IndentSettings settings);

// Every line's count, in order; each call starts from a fresh state.
std::vector<int32_t> ComputeIndents(const TStringList& trimmedLines, int32_t IndentUnit, int32_t BodyIndent);
