/*
 * Turns the command line into an Options value and writes the help text, both from one table of
 * option definitions. ParseOptions walks the arguments and looks each option up by long name,
 * unique prefix or letter. It calls that entry's apply function with the value, which fills a
 * Parse record: the Options plus mode flags and facts needed only by the checks. After the walk,
 * the mode flags become one mode, the stamp time is read when a stamp is asked for, and
 * CheckCombination refuses options that do not go together. Every problem is raised as a
 * UsageError.
 */
#include "Options.h"

#include "Exceptions.h"
#include "StampTime.h"
#include "SysUtils.h"
#include "sys/Path.h"

#include <charconv>
#include <stdexcept>

namespace {

// More threads than this only queue up behind the disk.
constexpr unsigned kMaxJobs = 256;

// What the options say beyond Options itself, until the end of the parse.
struct Parse {
    Options options;
    // The four mode options are collected here rather than written to options.mode as they come,
    // so giving two of them can be refused after the walk instead of the last one winning; the two
    // Given flags record that an option was typed at all.
    bool inPlace = false, check = false, diff = false, undo = false, backupDirGiven = false, formatGiven = false;
};

// One option: its names, the name of its value (none when it takes none), its
// help lines, and what it does. The table below is every option there is.
struct OptionDef {
    const char* name;  // the long name, without "--"
    char letter;       // the short one, 0 for none
    const char* value; // "N", "FILE", ...; nullptr when it takes no value
    const char* help;  // lines of the description, "\n" between them
    // Called once per occurrence, in command-line order, with the value or an empty string; a
    // repeated option overrides the earlier one, except where apply adds to a list or to flags, as
    // --lines, --exclude, --files-from and --keep do.
    void (*apply)(Parse&, const std::string&);
};

// StrToInt's EConvertError becomes a UsageError naming the text; no range is applied here.
int32_t ParseWidth(const std::string& text) {
    try {
        return StrToInt(text);
    } catch (const EConvertError&) {
        throw UsageError("invalid width '" + text + "'");
    }
}

unsigned ParseJobs(std::string_view text) {
    // from_chars must use up the whole text and give 1 to kMaxJobs: "8" gives 8; "8x" stops short
    // of the end; "0" and "300" fail the range; an overflow sets an error. A sign, "+" or "-", is
    // not accepted for an unsigned value, so "-1" fails to parse.
    unsigned jobs = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
    if (error != std::errc() || end != text.data() + text.size() || jobs < 1 || jobs > kMaxJobs)
        throw UsageError("invalid job count '" + std::string(text) + "' (use 1 to " + std::to_string(kMaxJobs) + ")");
    return jobs;
}

// The table order is also the order of the help lines, and LongOption tries prefixes against every
// entry, so a new name that shares a beginning can make an abbreviation that works now ambiguous.
const OptionDef kOptions[] = {
    {"width", 'w', "N",
     "spaces per brace level and per statement body (default 4);\n"
     "N is decimal (7, +7, -7) or hexadecimal ($1F, x1F, 0x1F);\n"
     "counts are held between 0 and 1024 spaces",
     [](Parse& p, const std::string& v) {
         const int32_t width = ParseWidth(v);
         // One width serves both counts, as its help says; widthGiven lets later code tell a typed
         // width from the default.
         p.options.format.settings = {width, width};
         p.options.widthGiven = true;
     }},
    {"eol", 0, "STYLE",
     "the line end after every line: auto (default: the input's\n"
     "first line end, LF when it has none), lf, crlf or cr",
     [](Parse& p, const std::string& v) {
         // An unknown style name gives no value, which is refused with the four accepted names.
         const std::optional<LineEnd> eol = LineEndNamed(v);
         if (!eol) throw UsageError("invalid --eol '" + v + "' (use auto, lf, crlf or cr)");
         p.options.format.eol = *eol;
         p.options.eolGiven = true;
     }},
    {"stamp", 0, nullptr,
     "put the four stamp lines on top (title, contact, time, an\n"
     "empty line); SOURCE_DATE_EPOCH, when set, gives the time\n"
     "(in UTC)",
     [](Parse& p, const std::string&) { p.options.format.stamp = true; }},
    {"no-stamp", 0, nullptr, "no stamp lines (the default)",
     [](Parse& p, const std::string&) { p.options.format.stamp = false; }},
    {"pad-blank-lines", 0, nullptr,
     "give an empty line the indent of its place, as the window\n"
     "does (default: it stays empty, with no trailing blanks)",
     [](Parse& p, const std::string&) { p.options.format.padBlankLines = true; }},
    {"keep", 0, "LIST",
     "keep these lines as they are, leading blanks and all, unseen\n"
     "by the rules (comma-separated): comments (inside a /* */\n"
     "comment, after its first line), continuations (after a line\n"
     "ending in a backslash), preprocessor (starting with #)",
     [](Parse& p, const std::string& v) {
         KeepLines& keep = p.options.format.keep;
         std::string_view list = v;
         // Splits at commas: for "comments,preprocessor" the first word ends at the comma, the
         // list loses nine bytes, and "preprocessor", holding no comma, equals the rest and ends
         // the loop. An empty list, or one with a trailing or doubled comma, yields an empty word,
         // which is refused.
         for (;;) {
             const std::string_view word = list.substr(0, list.find(','));
             if (word == "comments") keep.comments = true;
             else if (word == "continuations") keep.continuations = true;
             else if (word == "preprocessor") keep.preprocessor = true;
             else throw UsageError("invalid --keep '" + v + "' (use comments, continuations, preprocessor)");
             if (word.size() == list.size()) break;
             list.remove_prefix(word.size() + 1);
         }
     }},
    {"in-place", 'i', nullptr,
     "rewrite each FILE with its formatted text, after a backup\n"
     "copy named <yyyy.mm.dd.hh.nn.ss><name> (<stamp>-2<name>,\n"
     "-3, ... for further copies within one second), below\n"
     "backup in the file's own folder (backup/src/ for src/x.c;\n"
     "a file outside the current folder: backup/ itself); the\n"
     "file is replaced atomically and keeps its mode; a file\n"
     "that already equals its formatted text is not touched",
     [](Parse& p, const std::string&) { p.inPlace = true; }},
    {"backup-dir", 0, "DIR",
     "where -i puts the backup copies and --undo finds them\n"
     "(default: backup under the current directory; created\n"
     "when missing)",
     [](Parse& p, const std::string& v) {
         // An empty typed folder is caught later, in CheckCombination, where backupDirGiven tells
         // it from an untouched default.
         p.options.backupDir = sys::PathFromUser(v);
         p.backupDirGiven = true;
     }},
    {"no-backup", 0, nullptr, "-i without backup copies",
     [](Parse& p, const std::string&) { p.options.backup = false; }},
    {"undo", 0, nullptr,
     "put back, from the backups in backup (or --backup-dir),\n"
     "the files the last -i run rewrote, where they still hold\n"
     "what that run wrote; the others are named and left as\n"
     "they are; once per run (exit 1: nothing to undo)",
     [](Parse& p, const std::string&) { p.undo = true; }},
    {"check", 0, nullptr,
     "write nothing; list the files whose content differs from\n"
     "their formatted text (stamp lines left out)",
     [](Parse& p, const std::string&) { p.check = true; }},
    {"diff", 0, nullptr,
     "write nothing; print a unified diff from each file to\n"
     "its formatted text, for git apply or patch -p1 in the\n"
     "current folder (a file outside it is refused)",
     [](Parse& p, const std::string&) { p.diff = true; }},
    {"lines", 0, "A:B",
     "re-indent only lines A to B (1-based; repeatable); every\n"
     "other line stays byte for byte, its line end too",
     [](Parse& p, const std::string& v) {
         // Add gives an error text for a bad range and an empty result otherwise; accepted ranges
         // accumulate, so the option can be repeated.
         if (auto error = p.options.format.lines.Add(v)) throw UsageError("invalid --lines: " + *error);
     }},
    {"recursive", 'r', nullptr,
     "format the files found in the folders given whose names\n"
     "end in .c .h .cc .cpp .cxx .c++ .hh .hpp .hxx .h++ .inl\n"
     ".ipp; hidden folders, backup folders and symbolic links\n"
     "are not entered",
     [](Parse& p, const std::string&) { p.options.recursive = true; }},
    {"ext", 0, "LIST", "the extensions to take instead, comma-separated (c,h,ino)",
     [](Parse& p, const std::string& v) {
         try {
             // ParseExtensions reports a bad list with std::invalid_argument, whose message ends
             // the usage error; a later --ext replaces the earlier list.
             p.options.selection.extensions = ParseExtensions(v);
         } catch (const std::invalid_argument& error) {
             throw UsageError("invalid --ext '" + v + "': " + error.what());
         }
     }},
    {"exclude", 0, "PATTERN",
     "skip the files and folders PATTERN names, in .gitignore\n"
     "syntax from the folder walked (src/gen, *_gen.c, **/tmp;\n"
     "repeatable)",
     [](Parse& p, const std::string& v) { p.options.selection.excludes.Add(v); }},
    {"no-ignore", 0, nullptr,
     "walk what git ignores, and what .quolmarignore files name,\n"
     "too (by default -r inside a git work tree takes only what\n"
     "git does not ignore)",
     [](Parse& p, const std::string&) { p.options.useIgnoreFiles = false; }},
    {"files-from", 0, "FILE",
     "also take the names listed in FILE (- for standard\n"
     "input), one a line (a CR before the LF is dropped);\n"
     "names with other extensions are skipped, names of\n"
     "nothing are errors",
     [](Parse& p, const std::string& v) {
         // "--files-from=" would name no list at all and is refused at once; a "-" is kept as
         // typed and compared later with a "-" FILE.
         if (v.empty()) throw UsageError("--files-from needs a file (- for standard input)");
         p.options.filesFrom.push_back(sys::PathFromUser(v));
     }},
    {"null", '0', nullptr,
     "the --files-from names end with NUL bytes, and so do\n"
     "the names --check lists",
     [](Parse& p, const std::string&) { p.options.nulSeparated = true; }},
    {"no-editorconfig", 0, nullptr, "ignore .editorconfig files",
     [](Parse& p, const std::string&) { p.options.editorconfig = false; }},
    {"assume-filename", 0, "PATH",
     "look up .editorconfig for standard input as for\n"
     "PATH, and name it so in --diff",
     [](Parse& p, const std::string& v) { p.options.assumeFilename = sys::PathFromUser(v); }},
    {"jobs", 'j', "N",
     "format N files at a time, 1 to 256 (default: one per\n"
     "core); the output stays in the order of the arguments",
     [](Parse& p, const std::string& v) { p.options.jobs = ParseJobs(v); }},
    {"quiet", 'q', nullptr, "report errors only: no warnings, no summary line",
     [](Parse& p, const std::string&) { p.options.verbosity = Verbosity::Quiet; }},
    {"verbose", 'v', nullptr, "report every file and what became of it",
     [](Parse& p, const std::string&) { p.options.verbosity = Verbosity::Verbose; }},
    {"color", 0, "WHEN",
     "colour the --diff output: auto (default: when standard\n"
     "output is a terminal and NO_COLOR is not set), always, never",
     [](Parse& p, const std::string& v) {
         // Only these three exact words are accepted; unlike option names, no shortened form is
         // taken.
         if (v == "auto") p.options.color = ColorWhen::Auto;
         else if (v == "always") p.options.color = ColorWhen::Always;
         else if (v == "never") p.options.color = ColorWhen::Never;
         else throw UsageError("invalid --color '" + v + "' (use auto, always or never)");
     }},
    {"format", 0, "FORMAT",
     "how --check lists the files: text (default: their names),\n"
     "github (a ::warning annotation at each file's first changed\n"
     "line) or json (an array: each file's path and changed lines)",
     [](Parse& p, const std::string& v) {
         if (v == "text") p.options.listing = ReportFormat::Text;
         else if (v == "github") p.options.listing = ReportFormat::Github;
         else if (v == "json") p.options.listing = ReportFormat::Json;
         else throw UsageError("invalid --format '" + v + "' (use text, github or json)");
         // Recorded because --format goes only with --check, and the mode is settled only after
         // every argument is read.
         p.formatGiven = true;
     }},
    {"help", 'h', nullptr, "show this help and exit",
     [](Parse& p, const std::string&) { p.options.help = true; }},
    {"version", 'V', nullptr, "show the version and exit",
     [](Parse& p, const std::string&) { p.options.version = true; }},
};

// Printed before the option lines, which UsageText builds from the table; it ends with an empty
// line that parts it from them.
constexpr const char* kUsageHead = R"(Usage: quolmar-indent [OPTION]... [FILE]...
Re-indent C and C++ source files by their braces and leading keywords.
With no FILE, or when FILE is -, read standard input. The formatted texts go
to standard output, one after the other: every line trimmed and indented, each
followed by the input's first line end. The settings of a file's .editorconfig
(indent_size, end_of_line) apply unless -w or --eol say otherwise.
An empty line stays empty. --stamp --eol=crlf --pad-blank-lines gives the bytes
the Quolmar window shows for the file, apart from the time in the third stamp
line.

)";

// Begins with a line break, so an empty line follows the last option line.
constexpr const char* kUsageTail = R"(
--in-place, --check and --diff exclude each other; --in-place needs FILE
arguments or a list. A FILE named on the command line is always taken. A
file holding a NUL byte is formatted up to that byte on standard output, and is
never rewritten, checked or diffed: the rest of it would be lost.

Exit status:
  0  all went well (with --check or --diff: every file is formatted already)
  1  --check or --diff found files that differ
  2  a bad option, or a file could not be read, checked or rewritten (that
     file is left untouched and the others are still processed)
)";

// The column the descriptions start in.
constexpr size_t kHelpColumn = 23;

// "--name" exactly, or the one long name it begins.
const OptionDef* LongOption(std::string_view name) {
    // An entry equal to the name returns at once; otherwise the name must begin exactly one entry.
    // With this table "--che" finds check alone, "--e" begins eol, ext and exclude and is
    // ambiguous, and so is "--no", shared by four options. An empty name, as in "--=x", matches
    // nothing.
    const OptionDef* found = nullptr;
    for (const OptionDef& def : kOptions) {
        const std::string_view full = def.name;
        if (full == name) return &def;
        if (!name.empty() && full.starts_with(name)) {
            if (found) return nullptr; // ambiguous
            found = &def;
        }
    }
    return found;
}

const OptionDef* ShortOption(char letter) {
    // Entries whose letter is 0 have no short form and are skipped by the first test.
    for (const OptionDef& def : kOptions)
        if (def.letter && def.letter == letter) return &def;
    return nullptr;
}

void CheckCombination(const Options& options, bool backupDirGiven, bool formatGiven) {
    // With --help or --version no combination is refused.
    if (options.help || options.version) return;
    const char* mode = options.mode == Mode::InPlace ? "--in-place" : "--check";
    bool stdinFile = false;
    // Whether "-" occurs among the FILEs and among the list sources: standard input can be read as
    // only one of the two.
    for (const std::string& file : options.files) stdinFile = stdinFile || file == "-";
    bool stdinList = false;
    for (const std::string& list : options.filesFrom) stdinList = stdinList || list == "-";
    if (options.mode == Mode::InPlace) {
        if (options.files.empty() && options.filesFrom.empty())
            throw UsageError(std::string(mode) + " needs at least one FILE (or --files-from)");
        if (stdinFile) throw UsageError(std::string(mode) + " works on files, not on standard input");
    }
    if (formatGiven && options.mode != Mode::Check) throw UsageError("--format goes with --check");
    if (stdinFile && stdinList) throw UsageError("standard input cannot be both a FILE and the --files-from list");
    if (options.nulSeparated && options.filesFrom.empty()) throw UsageError("-0 goes with --files-from");
    // Mode is already settled here, so --undo is compared with every kind of file argument.
    if (options.mode == Mode::Undo && (!options.files.empty() || !options.filesFrom.empty()))
        throw UsageError("--undo takes no FILE: it undoes the whole of the last -i run");
    if (backupDirGiven && options.mode != Mode::InPlace && options.mode != Mode::Undo)
        throw UsageError("--backup-dir goes with --in-place or --undo");
    // Only a typed folder is checked, since backupDirGiven tells "--backup-dir=" apart from the
    // default.
    if (backupDirGiven && options.backupDir.empty()) throw UsageError("--backup-dir needs a folder");
    // backup is false only after --no-backup, so this also refuses it with --undo, --check and
    // --diff.
    if (!options.backup && options.mode != Mode::InPlace) throw UsageError("--no-backup goes with --in-place");
    if (!options.backup && backupDirGiven) throw UsageError("--no-backup and --backup-dir exclude each other");
    // Both rules hold only when --stamp was given, whatever the mode.
    if (options.format.stamp && !options.format.lines.Empty()) throw UsageError("--stamp and --lines exclude each other");
    if (options.format.stamp && options.format.keep.Any()) throw UsageError("--stamp and --keep exclude each other");
}

} // namespace

std::string UsageText() {
    std::string text = kUsageHead;
    for (const OptionDef& def : kOptions) {
        // Builds the left column: "  -w, --width=N" is 15 characters and gets 8 spaces to reach
        // column 23; "      --assume-filename=PATH" is already 28 wide, so two spaces part it from
        // its text, and its later help lines still start at column 23.
        std::string left = def.letter ? std::string("  -") + def.letter + ", --" : std::string("      --");
        left += def.name;
        if (def.value) left += std::string("=") + def.value;
        left += left.size() < kHelpColumn ? std::string(kHelpColumn - left.size(), ' ') : std::string("  ");
        std::string_view help = def.help;
        // Each "\n"-separated piece of the help becomes one output line; the last piece has no
        // "\n", so find gives npos and the whole rest is removed, which ends the loop.
        for (bool first = true; !help.empty(); first = false) {
            const size_t end = help.find('\n');
            text += first ? left : std::string(kHelpColumn, ' ');
            text += help.substr(0, end);
            text += '\n';
            help.remove_prefix(end == std::string_view::npos ? help.size() : end + 1);
        }
    }
    return text + kUsageTail;
}

// Options anywhere among the FILEs, until "--"; a long option may be shortened
// to any beginning of its name that no other option shares; short options may
// be clustered (-ir) and take their value attached (-w2) or as the next word.
Options ParseOptions(int argc, char** argv) {
    Parse parse;
    Options& options = parse.options;
    bool onlyFiles = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // A lone "-" is a FILE meaning standard input, and after "--" every word is a FILE, even
        // one starting with "-".
        if (onlyFiles || argument == "-" || !argument.starts_with('-')) {
            options.files.push_back(sys::PathFromUser(argument));
        } else if (argument == "--") {
            onlyFiles = true;
        } else if (argument.starts_with("--")) {
            // Only the text before the first "=" is the name, so "--backup-dir=a=b" has the value
            // "a=b", and "--backup=x" reaches backup-dir by prefix.
            const size_t equals = argument.find('=');
            const std::string typed = argument.substr(0, equals);
            const OptionDef* def = LongOption(std::string_view(typed).substr(2));
            if (!def) throw UsageError("unknown option '" + typed + "'");
            std::string value;
            if (!def->value) {
                if (equals != std::string::npos) throw UsageError("option '" + typed + "' takes no value");
            } else if (equals != std::string::npos) {
                value = argument.substr(equals + 1);
            } else if (i + 1 < argc) {
                value = argv[++i];
            } else {
                throw UsageError("option '" + typed + "' needs a value");
            }
            def->apply(parse, value);
        } else {
            // Letters are applied left to right: "-ir" sets in-place then recursive, "-w2" gives
            // width the value "2", and "-iw 2" takes the next word; in "-wi" the "i" becomes the
            // width's value and is not an option.
            for (size_t at = 1; at < argument.size(); ++at) {
                const OptionDef* def = ShortOption(argument[at]);
                const std::string typed = std::string("-") + argument[at];
                if (!def) throw UsageError("unknown option '" + typed + "'");
                if (!def->value) {
                    def->apply(parse, {});
                    continue;
                }
                if (at + 1 < argument.size()) def->apply(parse, argument.substr(at + 1));
                else if (i + 1 < argc) def->apply(parse, argv[++i]);
                else throw UsageError("option '" + typed + "' needs a value");
                // The rest of the word, or the next word, was this letter's value, so no further
                // letters are read.
                break;
            }
        }
    }
    // The bools add as 0 or 1, so the sum counts the mode options given.
    if (parse.inPlace + parse.check + parse.diff > 1) throw UsageError("--in-place, --check and --diff exclude each other");
    if (parse.undo && parse.inPlace + parse.check + parse.diff > 0) throw UsageError("--undo goes with no other mode");
    // After the two checks above at most one of these is set, so their order does not matter; with
    // none set, mode keeps the value Options starts with.
    if (parse.undo) options.mode = Mode::Undo;
    if (parse.inPlace) options.mode = Mode::InPlace;
    if (parse.check) options.mode = Mode::Check;
    if (parse.diff) options.mode = Mode::Diff;
    // The stamp time is read once, into the shared format settings; help and version skip it, so a
    // bad time source cannot stop them.
    if (options.format.stamp && !options.help && !options.version) {
        try {
            options.format.stampTime = StampTime();
        } catch (const std::invalid_argument& error) {
            throw UsageError(error.what());
        }
    }
    // Runs last, once mode is known, since most rules depend on it; the two flags are passed in
    // because Options does not keep them.
    CheckCombination(options, parse.backupDirGiven, parse.formatGiven);
    return options;
}
