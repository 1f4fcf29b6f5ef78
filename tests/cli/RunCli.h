#pragma once
// Runs the real quolmar-indent in a fresh folder (its current directory), with
// standard input, output and error in files.
#include "../core/TempDir.h"

#include <cstdlib>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

struct Result {
    int status;
    std::string out, err;
};

// The program under test: the one built with the tests, or the one that
// QUOLMAR_INDENT_UNDER_TEST names (the Windows build, run under Wine by a small
// script named quolmar-indent, with git-quolmar beside it).
inline std::string IndentProgram() {
    const char* other = std::getenv("QUOLMAR_INDENT_UNDER_TEST");
    return other && *other ? other : QUOLMAR_INDENT;
}

// QUOLMAR_UNDER_WINE=1: the program under test is the Windows one.
inline bool UnderWine() {
    const char* wine = std::getenv("QUOLMAR_UNDER_WINE");
    return wine && *wine && std::string(wine) != "0";
}

// Skips a test that needs what Windows does not have (signals, extended
// attributes, /dev/full, ...) when the program under test is the Windows one.
#define SKIP_ON_WINDOWS(reason)                                   \
    do {                                                          \
        if (UnderWine()) GTEST_SKIP() << "on Windows: " << reason; \
    } while (0)

inline std::string Quote(const std::string& arg) {
    std::string quoted = "'";
    for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

class Cli : public ::testing::Test {
protected:
    Result Indent(const std::vector<std::string>& args, const std::string& input = "") {
        dir.Write(".stdin", input);
        std::string command = "cd " + Quote(dir.Root()) + " && " + shellPrefix + Quote(IndentProgram());
        for (const auto& arg : args) command += " " + Quote(arg);
        command += " < .stdin > .stdout 2> .stderr";
        int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, dir.Read(".stdout"), dir.Read(".stderr")};
    }

    // Runs a shell script in the folder with $Q the program, its output and errors
    // in files unless the script sends them elsewhere.
    Result Shell(const std::string& script) {
        std::string command = "cd " + Quote(dir.Root()) + " && Q=" + Quote(IndentProgram()) + " && { " + script +
                              "; } > .stdout 2> .stderr";
        int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, dir.Read(".stdout"), dir.Read(".stderr")};
    }

    // Files below the folder, as relative paths, sorted; the run's own files and the
    // backup folder's marker left out.
    std::vector<std::string> Listing(const std::string& folder = "") const {
        std::vector<std::string> names;
        const std::filesystem::path root = dir.Path(folder);
        if (!std::filesystem::exists(root)) return names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            std::string name = std::filesystem::relative(entry.path(), root).string();
            if (!entry.is_directory() && !name.starts_with(".std") && entry.path().filename() != ".quolmar-backups")
                names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir;
    std::string shellPrefix; // e.g. a command that drops root first
};
