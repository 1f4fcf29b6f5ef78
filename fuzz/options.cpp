// The command line's option parser on any arguments: a clear UsageError or a
// consistent result, never a crash. Input: the arguments, separated by NUL bytes.
#include "Options.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args {"quolmar-indent"};
    std::string arg;
    for (size_t i = 0; i < size && args.size() < 64; ++i) {
        if (data[i] == 0) {
            args.push_back(arg);
            arg.clear();
        } else {
            arg += static_cast<char>(data[i]);
        }
    }
    if (!arg.empty()) args.push_back(arg);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // Parsed again and again in one process, as the parser itself must allow.
    try {
        const Options options = ParseOptions(static_cast<int>(args.size()), argv.data());
        if (options.jobs > 256) std::abort();
        if (options.format.settings.IndentUnit != options.format.settings.BodyIndent) std::abort();
    } catch (const UsageError& error) {
        if (!*error.what()) std::abort();
    }
    return 0;
}
