#include "Options.h"

#include "Exceptions.h"
#include "SysUtils.h"

#include <charconv>
#include <cstring>
#include <getopt.h>

namespace {

// More threads than this only queue up behind the disk.
constexpr unsigned kMaxJobs = 256;

int32_t ParseWidth(const char* text) {
    try {
        return StrToInt(text);
    } catch (const EConvertError&) {
        throw UsageError {std::string("invalid width '") + text + "'"};
    }
}

unsigned ParseJobs(std::string_view text) {
    unsigned jobs = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
    if (error != std::errc() || end != text.data() + text.size() || jobs < 1 || jobs > kMaxJobs)
        throw UsageError {"invalid job count '" + std::string(text) + "' (use 1 to " + std::to_string(kMaxJobs) + ")"};
    return jobs;
}

constexpr const char* kShortOptions = ":w:irj:hV";

bool IsShortOption(int c) { return c > 0 && c < 256 && c != ':' && std::strchr(kShortOptions, c); }

// The option a getopt error is about. Inside a cluster such as -qz, argv[optind - 1]
// is still the argument before it, so a short option is named from optopt.
std::string Offending(const char* argument, int option) {
    std::string_view text = argument;
    if (text.starts_with("--")) return std::string(text.substr(0, text.find('=')));
    return std::string("-") + static_cast<char>(option);
}

void CheckCombination(const Options& options, bool backupDirGiven) {
    if (options.help || options.version) return;
    const char* mode = options.mode == Mode::InPlace ? "--in-place" : "--check";
    if (options.mode != Mode::Print) {
        if (options.files.empty()) throw UsageError {std::string(mode) + " needs at least one FILE"};
        for (const std::string& file : options.files)
            if (file == "-") throw UsageError {std::string(mode) + " works on files, not on standard input"};
    }
    if (backupDirGiven && options.mode != Mode::InPlace) throw UsageError {"--backup-dir goes with --in-place"};
    if (backupDirGiven && options.backupDir.empty()) throw UsageError {"--backup-dir needs a folder"};
}

} // namespace

std::string UsageText() {
    return R"(Usage: quolmar-indent [OPTION]... [FILE]...
Re-indent C and C++ source files by their braces and leading keywords.
With no FILE, or when FILE is -, read standard input. The formatted texts go
to standard output, one after the other: four stamp lines, then every line
trimmed and indented, each followed by CR LF.

  -w, --width=N        spaces per brace level and per statement body (default 4);
                       N is decimal (7, +7, -7) or hexadecimal ($1F, x1F, 0x1F);
                       counts are held between 0 and 1024 spaces
      --no-stamp       leave out the four stamp lines
      --eol=crlf|lf    the line end written after every line (default crlf)
  -i, --in-place       rewrite each FILE with its formatted text, after a backup
                       copy named <yyyy.mm.dd.hh.nn.ss><name> (<stamp>-2<name>,
                       -3, ... for further copies within one second); the file
                       is replaced atomically and keeps its mode; a file that
                       already equals its formatted text is not touched
      --backup-dir=DIR where -i puts the backup copies (default: backup under
                       the current directory; created when missing)
      --check          write nothing; list the files whose content differs from
                       their formatted text (stamp lines left out)
  -r, --recursive      format the *.cpp, *.c, *.hpp and *.h files found in the
                       folders given (symbolic links are not followed)
  -j, --jobs=N         format N files at a time, 1 to 256 (default: one per
                       core); the output stays in the order of the arguments
  -h, --help           show this help and exit
  -V, --version        show the version and exit

--in-place and --check need FILE arguments and exclude each other. A file
holding a NUL byte is formatted up to that byte on standard output, and is
never rewritten or checked: the rest of it would be lost.

Exit status:
  0  all went well (with --check: every file is formatted already)
  1  --check found files that differ
  2  a bad option, or a file could not be read, checked or rewritten (that
     file is left untouched and the others are still processed)
)";
}

Options ParseOptions(int argc, char** argv) {
    enum { kNoStamp = 256, kEol, kCheck, kBackupDir };
    static const option longOptions[] = {
        {"width", required_argument, nullptr, 'w'},
        {"no-stamp", no_argument, nullptr, kNoStamp},
        {"eol", required_argument, nullptr, kEol},
        {"in-place", no_argument, nullptr, 'i'},
        {"backup-dir", required_argument, nullptr, kBackupDir},
        {"check", no_argument, nullptr, kCheck},
        {"recursive", no_argument, nullptr, 'r'},
        {"jobs", required_argument, nullptr, 'j'},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},
        {nullptr, 0, nullptr, 0},
    };
    Options options;
    bool inPlace = false, check = false, backupDirGiven = false;
    opterr = 0;
    optind = 1;
    for (;;) {
        int longIndex = -1;
        int c = getopt_long(argc, argv, kShortOptions, longOptions, &longIndex);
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
        case 'i': inPlace = true; break;
        case kCheck: check = true; break;
        case kBackupDir:
            options.backupDir = optarg;
            backupDirGiven = true;
            break;
        case 'r': options.recursive = true; break;
        case 'j': options.jobs = ParseJobs(optarg); break;
        case 'h': options.help = true; break;
        case 'V': options.version = true; break;
        case ':': throw UsageError {"option '" + Offending(argv[optind - 1], optopt) + "' needs a value"};
        default:
            // A known option here is a long one given a value it does not take.
            if (optopt >= 256 || IsShortOption(optopt))
                throw UsageError {"option '" + Offending(argv[optind - 1], optopt) + "' takes no value"};
            if (optopt != 0) throw UsageError {"unknown option '-" + std::string(1, static_cast<char>(optopt)) + "'"};
            throw UsageError {"unknown option '" + Offending(argv[optind - 1], 0) + "'"};
        }
    }
    if (inPlace && check) throw UsageError {"--in-place and --check exclude each other"};
    if (inPlace) options.mode = Mode::InPlace;
    if (check) options.mode = Mode::Check;
    for (int i = optind; i < argc; ++i) options.files.emplace_back(argv[i]);
    CheckCombination(options, backupDirGiven);
    return options;
}
