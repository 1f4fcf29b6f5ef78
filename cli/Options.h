#pragma once
// What the command line asked for: how the run goes (Options) and how each file
// is formatted (FileFormat, the only part that reaches the formatter).
#include "Errors.h"
#include "Indent.h"
#include "LineEnd.h"
#include "LineRanges.h"
#include "Reindent.h"
#include "Selection.h"
#include "SysUtils.h"

#include <string>
#include <vector>

enum class Mode {
    Print,   // formatted texts to standard output
    InPlace, // -i: rewrite each file after a backup copy
    Check,   // --check: list the files that differ from their formatted text
    Diff,    // --diff: a unified diff from each file to its formatted text
    Undo,    // --undo: put back what the last -i run rewrote, from its backups
};

enum class Verbosity { Quiet, Normal, Verbose };
enum class ColorWhen { Auto, Always, Never };
enum class ReportFormat { Text, Github, Json }; // how --check lists the files

// How one file is formatted.
struct FileFormat {
    IndentSettings settings;
    LineEnd eol = LineEnd::Auto;
    bool stamp = false;
    TDateTime stampTime; // now, or SOURCE_DATE_EPOCH in UTC
    LineRanges lines;    // empty: every line
    bool padBlankLines = false; // an empty line gets its indent, as in the window
    KeepLines keep;             // lines the rules leave alone
};

struct Options {
    FileFormat format;                // before each file's .editorconfig
    bool widthGiven = false;          // -w: over .editorconfig
    bool eolGiven = false;            // --eol: over .editorconfig
    Mode mode = Mode::Print;
    std::string backupDir = "backup"; // under the current directory unless --backup-dir
    bool backup = true;               // --no-backup
    bool recursive = false;
    bool useIgnoreFiles = true;       // -r: what git and .quolmarignore files ignore stays out
    Selection selection;              // what a walk or a list takes
    std::vector<std::string> filesFrom;
    bool nulSeparated = false;        // -0
    bool editorconfig = true;
    std::string assumeFilename;       // standard input's name for .editorconfig and --diff
    unsigned jobs = 0;                // 0: one per core
    Verbosity verbosity = Verbosity::Normal;
    ColorWhen color = ColorWhen::Auto;  // --diff
    ReportFormat listing = ReportFormat::Text; // --format
    std::vector<std::string> files;   // empty (and no list): standard input
    bool help = false;
    bool version = false;
};

// Raises UsageError.
Options ParseOptions(int argc, char** argv);
// The text of --help.
std::string UsageText();
