#pragma once
// Reads the file from disk, formats it with the current settings and replaces the
// editor pane's whole text, under the wait cursor. On an error (the file cannot be
// read, or is too large for the memory available) the pane keeps its text.
#include "AnsiString.h"

void FormatSourceFile(AnsiString path);
