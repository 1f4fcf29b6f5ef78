// quolmar-indent: the formatting engine on the command line.
#include "FormatStream.h"
#include "Options.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kVersion = "quolmar-indent 1.0.0";

int Usage(const std::string& message) {
    std::fprintf(stderr, "quolmar-indent: %s\nTry 'quolmar-indent --help' for more information.\n",
                 message.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    try {
        options = ParseOptions(argc, argv);
    } catch (const UsageError& error) {
        return Usage(error.message);
    }
    if (options.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts(kVersion);
        return 0;
    }
    return FormatToStandardOutput(options);
}
