#pragma once
// What became of one file.
#include <string>

enum class Result {
    Done,      // printed to standard output
    Unchanged, // -i or --check: the file equals its formatted text
    Rewritten, // -i: backed up and replaced
    Differs,   // --check: the file is not formatted
    Diffed,    // --diff: the file is not formatted; its diff went to standard output
    Failed,    // reason says why; the file was left untouched
};

struct Outcome {
    Result result = Result::Done;
    std::string reason;
};
