#include "Print.h"

#include "InputFile.h"
#include "FormatInput.h"

void PrintFile(const std::string& path, const FormatSpec& spec, Sink& out) {
    // A NUL byte ends the text here as it does in the window; that is no error.
    if (path == "-") {
        sys::File input = sys::File::Standard(0);
        FormatInput(input, spec, spec.stamp, out);
        return;
    }
    InputFile in(path);
    FormatInput(in.File(), spec, spec.stamp, out);
}
