// quolmar-indent: the formatting engine on the command line.
#include "Options.h"
#include "Report.h"
#include "Run.h"
#include "sys/File.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* kVersion = "quolmar-indent 1.0.0";

int Usage(const std::string& message) {
    std::fprintf(stderr, "quolmar-indent: %s\nTry 'quolmar-indent --help' for more information.\n", message.c_str());
    return 2;
}

// Text for standard output; a failed write is an error like any other (exit 2).
int Say(const std::string& text) {
    if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        ReportError("write error: " + sys::ErrorText(sys::LastError()));
        return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    try {
        options = ParseOptions(argc, argv);
    } catch (const UsageError& error) {
        return Usage(error.what());
    }
    if (options.help) return Say(UsageText());
    if (options.version) return Say(std::string(kVersion) + "\n");
    return Run(options);
}
