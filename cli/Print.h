#pragma once
// A file's (or standard input's) formatted text to standard output.
#include "Options.h"
#include "Outcome.h"
#include "Sink.h"

// path "-" is standard input. Raises FileError; what was formatted before a read
// error has gone out already.
Outcome PrintFile(const std::string& path, const FileFormat& format, Sink& out);
