#pragma once
// The path for --lines and --diff: the whole input in memory, cut into lines that
// keep their own ends, formatted line by line. (The streaming path drops the
// original line ends, and both options need them.)
#include "Options.h"
#include "Reindent.h"
#include "Sink.h"
#include "SourceLines.h"
#include "sys/File.h"

#include <string>

class WholeText {
public:
    // Reads `in` to its end and formats it with the file's options. Raises FileError.
    WholeText(sys::File& in, const FormatSpec& spec);
    WholeText(const WholeText&) = delete;
    WholeText& operator=(const WholeText&) = delete;

    const std::string& Original() const { return original_; }
    const SourceText& Source() const { return source_; }
    const Reindented& Formatted() const { return formatted_; }
    bool StoppedAtNul() const { return source_.stoppedAtNul; }
    bool Unchanged() const { return formatted_.text == original_; }

private:
    std::string original_;
    SourceText source_;
    Reindented formatted_;
};

// The formatted text (or, with --lines, the text with those lines formatted) into
// the sink. Returns false when a NUL byte ended the text. Raises FileError.
bool WriteWholeFormatted(sys::File& in, const FormatSpec& spec, Sink& sink);
