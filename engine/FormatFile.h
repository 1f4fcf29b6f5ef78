#pragma once
// From a source file on disk to the editor pane's text: load, trim every line,
// indent every line, put the four stamp lines on top, join with CR LF.
#include "Indent.h"
#include "SysUtils.h"

#include <functional>

using Clock = std::function<TDateTime()>;

// Raises EFOpenError when the file cannot be opened, EReadError when reading fails.
// The clock is read once, after the lines are formatted.
AnsiString FormatSourceText(const AnsiString& path, IndentSettings settings, const Clock& clock = Now);
