// quolmar-indent: the formatting engine on the command line.
#include "Options.h"
#include "Report.h"
#include "Run.h"
#include "sys/File.h"
#include "sys/Path.h"
#include "sys/Process.h"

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

int Main(int argc, char** argv) {
    sys::BinaryStandardStreams();
    Options options;
    try {
        options = ParseOptions(argc, argv);
    } catch (const UsageError& error) {
        return Usage(error.what());
    }
    if (options.help) return Say(UsageText());
    if (options.version) return Say(std::string(kVersion) + "\n");
    sys::ExpandWildcards(options.files);
    return Run(options);
}

} // namespace

#ifdef _WIN32
// The C library must not expand wildcards itself: it would also expand those in
// option values (--exclude '*.h'); the operands are expanded after parsing.
extern "C" {
int _dowildcard = 0;
}

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments = sys::Utf8Arguments(argc, argv);
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    return Main(argc, pointers.data());
}
#else
int main(int argc, char** argv) { return Main(argc, argv); }
#endif
