#pragma once
// --diff: a file's way to its formatted text as a unified diff on standard output.
#include "Options.h"
#include "Outcome.h"
#include "Sink.h"

// path "-" is standard input, named `name` in the diff; with `color` the lines are
// marked for a terminal. Unchanged or Diffed. Raises FileError (a NUL byte:
// nothing to diff against).
Outcome DiffFile(const std::string& path, const std::string& name, const FileFormat& format, bool color, Sink& out);
