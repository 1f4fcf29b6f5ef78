#pragma once
// What the command line asked for.
#include "Indent.h"

#include <string>
#include <vector>

enum class Mode {
    Print,   // formatted texts to standard output
    InPlace, // -i: rewrite each file after a backup copy
    Check,   // --check: list the files that differ from their formatted text
};

struct Options {
    IndentSettings settings;
    bool stamp = true;
    std::string eol = "\r\n";
    Mode mode = Mode::Print;
    std::string backupDir = "backup"; // under the current directory unless --backup-dir
    bool recursive = false;
    unsigned jobs = 0;                // 0: one per core
    std::vector<std::string> files;   // empty: standard input
    bool help = false;
    bool version = false;
};

// A bad option, value or combination; the message says which.
struct UsageError {
    std::string message;
};

// Raises UsageError.
Options ParseOptions(int argc, char** argv);
// The text of --help.
std::string UsageText();
