#pragma once
// Reads the file from disk, formats it with the current settings and replaces the
// editor pane's whole text. On an error the pane keeps its text.
#include "AnsiString.h"

void FormatSourceFile(AnsiString path);
