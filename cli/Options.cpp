#include "Options.h"

#include "Exceptions.h"
#include "SysUtils.h"

#include "StampTime.h"

#include <charconv>
#include <stdexcept>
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

constexpr const char* kShortOptions = ":w:irj:hV0";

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
    bool stdinFile = false;
    for (const std::string& file : options.files) stdinFile = stdinFile || file == "-";
    bool stdinList = false;
    for (const std::string& list : options.filesFrom) stdinList = stdinList || list == "-";
    if (options.mode == Mode::InPlace || options.mode == Mode::Check) {
        if (options.files.empty() && options.filesFrom.empty())
            throw UsageError {std::string(mode) + " needs at least one FILE (or --files-from)"};
        if (stdinFile) throw UsageError {std::string(mode) + " works on files, not on standard input"};
    }
    if (stdinFile && stdinList) throw UsageError {"standard input cannot be both a FILE and the --files-from list"};
    if (options.nulSeparated && options.filesFrom.empty()) throw UsageError {"-0 goes with --files-from"};
    if (backupDirGiven && options.mode != Mode::InPlace) throw UsageError {"--backup-dir goes with --in-place"};
    if (backupDirGiven && options.backupDir.empty()) throw UsageError {"--backup-dir needs a folder"};
    if (!options.backup && options.mode != Mode::InPlace) throw UsageError {"--no-backup goes with --in-place"};
    if (!options.backup && backupDirGiven) throw UsageError {"--no-backup and --backup-dir exclude each other"};
    if (options.stamp && !options.lines.Empty()) throw UsageError {"--stamp and --lines exclude each other"};
}

} // namespace

std::string UsageText() {
    return R"(Usage: quolmar-indent [OPTION]... [FILE]...
Re-indent C and C++ source files by their braces and leading keywords.
With no FILE, or when FILE is -, read standard input. The formatted texts go
to standard output, one after the other: every line trimmed and indented, each
followed by the input's first line end. The settings of a file's .editorconfig
(indent_size, end_of_line) apply unless -w or --eol say otherwise.
--stamp --eol=crlf gives the bytes the Quolmar window shows for the file,
apart from the time in the third stamp line.

  -w, --width=N        spaces per brace level and per statement body (default 4);
                       N is decimal (7, +7, -7) or hexadecimal ($1F, x1F, 0x1F);
                       counts are held between 0 and 1024 spaces
      --eol=STYLE      the line end after every line: auto (default: the input's
                       first line end, LF when it has none), lf, crlf or cr
      --stamp          put the four stamp lines on top (title, contact, time, an
                       empty line); SOURCE_DATE_EPOCH, when set, gives the time
                       (in UTC)
      --no-stamp       no stamp lines (the default)
  -i, --in-place       rewrite each FILE with its formatted text, after a backup
                       copy named <yyyy.mm.dd.hh.nn.ss><name> (<stamp>-2<name>,
                       -3, ... for further copies within one second); the file
                       is replaced atomically and keeps its mode; a file that
                       already equals its formatted text is not touched
      --backup-dir=DIR where -i puts the backup copies (default: backup under
                       the current directory; created when missing)
      --no-backup      -i without backup copies
      --check          write nothing; list the files whose content differs from
                       their formatted text (stamp lines left out)
      --diff           write nothing; print a unified diff from each file to
                       its formatted text, for git apply or patch -p1 in the
                       current folder (a file outside it is refused)
      --lines=A:B      re-indent only lines A to B (1-based; repeatable); every
                       other line stays byte for byte, its line end too
  -r, --recursive      format the files found in the folders given whose names
                       end in .c .h .cc .cpp .cxx .c++ .hh .hpp .hxx .h++ .inl
                       .ipp; hidden folders, backup folders and symbolic links
                       are not entered
      --ext=LIST       the extensions to take instead, comma-separated (c,h,ino)
      --exclude=GLOB   skip the files and folders whose path, or last name,
                       matches GLOB (repeatable)
      --files-from=FILE  also take the names listed in FILE (- for standard
                       input), one a line (a CR before the LF is dropped);
                       names with other extensions are skipped, names of
                       nothing are errors
  -0, --null           the --files-from names end with NUL bytes, and so do
                       the names --check lists
      --no-editorconfig  ignore .editorconfig files
      --assume-filename=PATH  look up .editorconfig for standard input as for
                       PATH, and name it so in --diff
  -j, --jobs=N         format N files at a time, 1 to 256 (default: one per
                       core); the output stays in the order of the arguments
  -h, --help           show this help and exit
  -V, --version        show the version and exit

--in-place, --check and --diff exclude each other; --in-place and --check need
FILE arguments or a list. A FILE named on the command line is always taken. A
file holding a NUL byte is formatted up to that byte on standard output, and is
never rewritten, checked or diffed: the rest of it would be lost.

Exit status:
  0  all went well (with --check or --diff: every file is formatted already)
  1  --check or --diff found files that differ
  2  a bad option, or a file could not be read, checked or rewritten (that
     file is left untouched and the others are still processed)
)";
}

Options ParseOptions(int argc, char** argv) {
    enum {
        kNoStamp = 256, kStamp, kEol, kCheck, kDiff, kLines, kBackupDir, kNoBackup, kExt, kExclude, kFilesFrom,
        kNoEditorConfig, kAssumeFilename,
    };
    static const option longOptions[] = {
        {"width", required_argument, nullptr, 'w'},
        {"stamp", no_argument, nullptr, kStamp},
        {"no-stamp", no_argument, nullptr, kNoStamp},
        {"eol", required_argument, nullptr, kEol},
        {"in-place", no_argument, nullptr, 'i'},
        {"backup-dir", required_argument, nullptr, kBackupDir},
        {"no-backup", no_argument, nullptr, kNoBackup},
        {"check", no_argument, nullptr, kCheck},
        {"diff", no_argument, nullptr, kDiff},
        {"lines", required_argument, nullptr, kLines},
        {"recursive", no_argument, nullptr, 'r'},
        {"ext", required_argument, nullptr, kExt},
        {"exclude", required_argument, nullptr, kExclude},
        {"files-from", required_argument, nullptr, kFilesFrom},
        {"null", no_argument, nullptr, '0'},
        {"no-editorconfig", no_argument, nullptr, kNoEditorConfig},
        {"assume-filename", required_argument, nullptr, kAssumeFilename},
        {"jobs", required_argument, nullptr, 'j'},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},
        {nullptr, 0, nullptr, 0},
    };
    Options options;
    bool inPlace = false, check = false, diff = false, backupDirGiven = false;
    opterr = 0;
    // 0, not 1: glibc then also forgets where it was inside a cluster of short
    // options, which a parse that stopped at an error leaves behind.
    optind = 0;
    for (;;) {
        int longIndex = -1;
        int c = getopt_long(argc, argv, kShortOptions, longOptions, &longIndex);
        if (c == -1) break;
        switch (c) {
        case 'w': {
            int32_t width = ParseWidth(optarg);
            options.settings = {width, width};
            options.widthGiven = true;
            break;
        }
        case kNoStamp: options.stamp = false; break;
        case kStamp: options.stamp = true; break;
        case kEol: {
            std::string_view value = optarg;
            if (value == "auto") options.eol = "auto";
            else if (value == "crlf") options.eol = "\r\n";
            else if (value == "lf") options.eol = "\n";
            else if (value == "cr") options.eol = "\r";
            else throw UsageError {"invalid --eol '" + std::string(value) + "' (use auto, lf, crlf or cr)"};
            options.eolGiven = true;
            break;
        }
        case kDiff: diff = true; break;
        case kLines:
            if (auto error = options.lines.Add(optarg)) throw UsageError {"invalid --lines: " + *error};
            break;
        case kNoBackup: options.backup = false; break;
        case kExt:
            try {
                options.selection.extensions = ParseExtensions(optarg);
            } catch (const std::invalid_argument& error) {
                throw UsageError {"invalid --ext '" + std::string(optarg) + "': " + error.what()};
            }
            break;
        case kExclude: options.selection.excludes.emplace_back(optarg); break;
        case kFilesFrom:
            if (!*optarg) throw UsageError {"--files-from needs a file (- for standard input)"};
            options.filesFrom.emplace_back(optarg);
            break;
        case '0': options.nulSeparated = true; break;
        case kNoEditorConfig: options.editorconfig = false; break;
        case kAssumeFilename: options.assumeFilename = optarg; break;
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
    if (inPlace + check + diff > 1) throw UsageError {"--in-place, --check and --diff exclude each other"};
    if (inPlace) options.mode = Mode::InPlace;
    if (check) options.mode = Mode::Check;
    if (diff) options.mode = Mode::Diff;
    if (options.stamp && !options.help && !options.version) {
        try {
            options.stampTime = StampTime();
        } catch (const std::invalid_argument& error) {
            throw UsageError {error.what()};
        }
    }
    for (int i = optind; i < argc; ++i) options.files.emplace_back(argv[i]);
    CheckCombination(options, backupDirGiven);
    return options;
}
