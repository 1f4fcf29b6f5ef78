#pragma once
// Reads an input to its end and streams its formatted text into a sink.
#include "Options.h"
#include "Sink.h"

// Returns false when a NUL byte ended the text (the window's loading stops there too).
// Raises FileError when reading fails; what the sink got so far stays with it.
bool PumpFormatted(int in, const Options& options, bool stamp, Sink& sink);
