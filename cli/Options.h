#pragma once
// What the command line asked for.
#include "Indent.h"

#include <string>
#include <vector>

struct Options {
    IndentSettings settings;
    bool stamp = true;
    std::string eol = "\r\n";
    std::vector<std::string> files; // empty: standard input
    bool help = false;
    bool version = false;
};

// A bad option or value; the message says which.
struct UsageError {
    std::string message;
};

// Raises UsageError.
Options ParseOptions(int argc, char** argv);
// The text of --help.
std::string UsageText();
