#pragma once
// Formats the named files (or standard input) one after the other to standard output.
#include "Options.h"

// Returns the exit status: 0, or 2 when a file could not be read or the output failed.
int FormatToStandardOutput(const Options& options);
