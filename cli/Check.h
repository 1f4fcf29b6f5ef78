#pragma once
// --check: whether a file equals its formatted text, stamp lines left out.
#include "Options.h"
#include "Outcome.h"

// Unchanged or Differs. Raises FileError.
Result CheckFile(const std::string& path, const FormatSpec& spec);
