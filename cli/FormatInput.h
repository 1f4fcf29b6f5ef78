#pragma once
// Reads an input to its end and streams its formatted text into a sink.
#include "Options.h"
#include "Sink.h"
#include "sys/File.h"

// Returns false when a NUL byte ended the text (the window's loading stops there too).
// Raises FileError when reading fails; what the sink got so far stays with it.
bool FormatInput(sys::File& in, const FormatSpec& spec, bool stamp, Sink& sink);

// Many files at once (-j above a few): smaller buffers per task. Set before any.
void UseSmallBuffers(bool small);
