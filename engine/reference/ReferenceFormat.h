#pragma once
// The formatter as the rules are written, one whole line list at a time: load,
// trim every line, indent every line, put the four stamp lines on top, join with
// CR LF. Slow and plain on purpose: the tests and fuzz targets hold the fast
// paths to its bytes; no program links it.
#include "Indent.h"
#include "Stamp.h"

// Raises EFOpenError when the file cannot be opened, EReadError when reading fails.
// The clock is read once, after the lines are formatted.
AnsiString ReferenceFormatFile(const AnsiString& path, IndentSettings settings, const Clock& clock = Now);
