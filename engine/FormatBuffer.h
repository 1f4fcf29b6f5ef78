#pragma once
// The editor pane's text for a file, by the streaming formatter into one buffer:
// the same bytes as the reference formatter, without a line list (a tenth of the time
// and of the memory on large files).
#include "Indent.h"
#include "Stamp.h"

#include <cstddef>
#include <functional>
#include <string_view>

// Raises EFOpenError when the file cannot be opened or is no regular file (a
// folder, a FIFO, a device: refused without waiting for them),
// EReadError when reading fails, and EFileTooLarge when the file or its formatted
// text is larger than limit bytes; the file's size is looked at before reading.
// The clock is read once, after the lines are formatted.
AnsiString FormatSourceBuffer(const AnsiString& path, IndentSettings settings, size_t limit, const Clock& clock = Now);

// The same bytes, handed to append piece by piece as they are formatted (the
// first piece is the stamp lines, with a stand-in time), then restamp once with
// the real stamp lines, to be written over the first piece. The same errors;
// *fileSize, when given, is the file's size, known before the first piece.
void FormatSourceInto(const AnsiString& path, IndentSettings settings, size_t limit, const Clock& clock,
                      const std::function<void(std::string_view)>& append,
                      const std::function<void(std::string_view)>& restamp, size_t* fileSize = nullptr);
