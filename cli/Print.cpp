#include "Print.h"

#include "InputFile.h"
#include "Pump.h"

#include <unistd.h>

void PrintFile(const std::string& path, const Options& options, Sink& out) {
    // A NUL byte ends the text here as it does in the window; that is no error.
    if (path == "-") {
        PumpFormatted(STDIN_FILENO, options, options.stamp, out);
        return;
    }
    InputFile in(path);
    PumpFormatted(in.Fd(), options, options.stamp, out);
}
