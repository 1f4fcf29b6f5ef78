#include "Options.h"

#include "Exceptions.h"
#include "SysUtils.h"

#include <getopt.h>

namespace {

int32_t ParseWidth(const char* text) {
    try {
        return StrToInt(text);
    } catch (const EConvertError&) {
        throw UsageError {std::string("invalid width '") + text + "'"};
    }
}

} // namespace

std::string UsageText() {
    return R"(Usage: quolmar-indent [OPTION]... [FILE]...
Re-indent C and C++ source files by their braces and leading keywords.
With no FILE, or when FILE is -, read standard input. The formatted text goes
to standard output: four stamp lines, then every line trimmed and indented,
each followed by CR LF.

  -w, --width=N      spaces per brace level and per statement body (default 4);
                     N is decimal (7, +7, -7) or hexadecimal ($1F, x1F, 0x1F);
                     counts are held between 0 and 1024 spaces
      --no-stamp     leave out the four stamp lines
      --eol=crlf|lf  the line end written after every line (default crlf)
  -h, --help         show this help and exit
  -V, --version      show the version and exit

Exit status: 0 when all went well, 2 when an option was bad or a file could
not be read.
)";
}

Options ParseOptions(int argc, char** argv) {
    enum { kNoStamp = 256, kEol };
    static const option longOptions[] = {
        {"width", required_argument, nullptr, 'w'},
        {"no-stamp", no_argument, nullptr, kNoStamp},
        {"eol", required_argument, nullptr, kEol},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},
        {nullptr, 0, nullptr, 0},
    };
    Options options;
    opterr = 0;
    optind = 1;
    for (;;) {
        int longIndex = -1;
        int c = getopt_long(argc, argv, "+:w:hV", longOptions, &longIndex);
        if (c == -1) break;
        switch (c) {
        case 'w': {
            int32_t width = ParseWidth(optarg);
            options.settings = {width, width};
            break;
        }
        case kNoStamp: options.stamp = false; break;
        case kEol: {
            std::string_view value = optarg;
            if (value == "crlf") options.eol = "\r\n";
            else if (value == "lf") options.eol = "\n";
            else throw UsageError {"invalid line end '" + std::string(value) + "' (use crlf or lf)"};
            break;
        }
        case 'h': options.help = true; break;
        case 'V': options.version = true; break;
        case ':':
            throw UsageError {std::string("option '") + argv[optind - 1] + "' needs a value"};
        default:
            throw UsageError {std::string("unknown option '") + argv[optind - 1] + "'"};
        }
    }
    for (int i = optind; i < argc; ++i) options.files.emplace_back(argv[i]);
    return options;
}
