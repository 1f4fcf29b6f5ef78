#pragma once
// The path for --lines and --diff, which need each line's own line end (the
// streaming formatter drops them): the input read line by line, each line cut as
// the formatter cuts it and formatted as the formatter formats it. One line is held
// at a time, so memory follows the longest line, not the file.
#include "Reindent.h"
#include "Options.h"
#include "Sink.h"
#include "SourceLines.h"
#include "sys/File.h"

#include <optional>
#include <string>

class LineReader {
public:
    explicit LineReader(sys::File& in) : in_(in) {}
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line with its line end; false after the last one. The views hold
    // until the next call. Raises FileError.
    bool Next(SourceLine& line);
    // The text ended at a NUL byte; nothing after it is read.
    bool StoppedAtNul() const { return stopped_; }

private:
    bool Fill();

    sys::File& in_;
    std::string buffer_;
    size_t start_ = 0; // the first byte not yet handed out
    bool end_ = false;
    bool stopped_ = false;
};

// The formatted text (with --lines, the text with those lines formatted) into the
// sink. Returns false when a NUL byte ended the text. Raises FileError.
bool WriteFormattedLines(sys::File& in, const FileFormat& format, Sink& sink,
                         std::optional<FormatTally>* tally = nullptr, bool toTheEnd = false);
