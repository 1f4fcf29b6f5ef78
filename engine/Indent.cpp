/*
 * Runs IndentStep over each trimmed line in order with one shared state, so brace depth and
 * pending rule carry from line to line.
 */
#include "Indent.h"

std::vector<int32_t> ComputeIndents(const TStringList& trimmedLines, int32_t IndentUnit, int32_t BodyIndent) {
    std::vector<int32_t> counts;
    counts.reserve(static_cast<size_t>(trimmedLines.Count()));
    IndentState state;
    const IndentSettings settings {IndentUnit, BodyIndent};
    for (int i = 0; i < trimmedLines.Count(); ++i)
        counts.push_back(IndentStep(state, trimmedLines.Get(i), settings));
    return counts;
}
