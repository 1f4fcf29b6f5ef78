#pragma once
// Reads an input to its end and streams its formatted text into a sink.
#include "FormatTally.h"
#include "Options.h"
#include "Sink.h"

#include <optional>
#include "sys/File.h"

// Returns false when a NUL byte ended the text (the window's loading stops there too).
// Raises FileError when reading fails; what the sink got so far stays with it.
// When the whole text was formatted, `tally` gets what the rules met there; with
// toTheEnd it always is, even once the sink has enough.
bool FormatInput(sys::File& in, const FileFormat& format, bool stamp, Sink& sink,
                 std::optional<FormatTally>* tally = nullptr, bool toTheEnd = false);

// Many files at once (-j above a few): smaller buffers per task. Set before any.
void UseSmallBuffers(bool small);
