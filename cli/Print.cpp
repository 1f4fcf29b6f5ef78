#include "Print.h"

#include "InputFile.h"
#include "Pump.h"

#include <unistd.h>

void PrintFile(const std::string& path, const FormatSpec& spec, Sink& out) {
    // A NUL byte ends the text here as it does in the window; that is no error.
    if (path == "-") {
        PumpFormatted(STDIN_FILENO, spec, spec.stamp, out);
        return;
    }
    InputFile in(path);
    PumpFormatted(in.Fd(), spec, spec.stamp, out);
}
