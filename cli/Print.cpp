#include "Print.h"

#include "FormatInput.h"
#include "InputFile.h"

Outcome PrintFile(const std::string& path, const FileFormat& format, Sink& out) {
    Outcome outcome {Result::Done, {}};
    // A NUL byte ends the text here as it does in the window; that is no error.
    if (path == "-") {
        sys::File input = sys::File::Standard(0);
        FormatInput(input, format, format.stamp, out, &outcome.tally);
        return outcome;
    }
    InputFile in(path);
    FormatInput(in.File(), format, format.stamp, out, &outcome.tally);
    return outcome;
}
