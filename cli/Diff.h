#pragma once
// --diff: a file's way to its formatted text as a unified diff on standard output.
#include "Options.h"
#include "Outcome.h"
#include "Sink.h"

// path "-" is standard input, named `name` in the diff. Returns Unchanged or
// Diffed. Raises FileError (a NUL byte: nothing to diff against).
Result DiffFile(const std::string& path, const std::string& name, const FormatSpec& spec, Sink& out);
