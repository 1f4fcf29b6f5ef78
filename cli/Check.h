#pragma once
// --check: whether a file equals its formatted text, stamp lines left out.
#include "Options.h"
#include "Outcome.h"

struct CheckDetail {
    bool tally = false; // format to the end, for what the rules met
    bool lines = false; // the line ranges that differ, not just whether any does
};

// Unchanged or Differs. path "-" is standard input. Raises FileError.
Outcome CheckFile(const std::string& path, const FileFormat& format, CheckDetail detail);
