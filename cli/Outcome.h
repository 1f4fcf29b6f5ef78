#pragma once
// What became of one file.
#include "FormatTally.h"
#include "LineRanges.h"

#include <optional>
#include <string>
#include <vector>

enum class Result {
    Done,      // printed to standard output
    Unchanged, // -i or --check: the file equals its formatted text
    Rewritten, // -i: backed up and replaced
    Differs,   // --check: the file is not formatted
    Diffed,    // --diff: the file is not formatted; its diff went to standard output
    Failed,    // reason says why; the file was left untouched
};

struct Outcome {
    Outcome() = default;
    Outcome(Result what, std::string why = {}, std::optional<FormatTally> met = {})
        : result(what), reason(std::move(why)), tally(met) {}

    Result result = Result::Done;
    std::string reason;
    std::optional<FormatTally> tally; // when the whole text was formatted
    std::vector<LineRange> changed;   // --check --format=github|json: the lines that differ
    std::string backup;               // -i: where the backup copy went
    bool alias = false;               // the outcome of an earlier name of the same file
};
