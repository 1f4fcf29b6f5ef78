#pragma once
// Which names a walk takes: the source extensions (--ext), the --exclude patterns,
// and no hidden folders.
#include "IgnoreRules.h"

#include <string>
#include <string_view>
#include <vector>

// .c .h .cc .cpp .cxx .c++ .hh .hpp .hxx .h++ .inl .ipp
const std::vector<std::string>& DefaultExtensions();

// "c,h,.cpp" -> {".c", ".h", ".cpp"}. Raises std::invalid_argument for an empty list
// or an empty item.
std::vector<std::string> ParseExtensions(std::string_view list);

struct Selection {
    std::vector<std::string> extensions = DefaultExtensions();
    IgnoreRules excludes; // --exclude, in .gitignore syntax, from the walk's root

    // A file name ends with one of the extensions (case counts).
    bool Takes(std::string_view name) const;
    // An --exclude pattern names the path (relative to the walk's root, or to the
    // current folder for a listed file) or a folder above it.
    bool Excludes(std::string_view relative, bool isFolder) const;
};

// A folder the walk never enters: its name starts with '.'.
inline bool IsHiddenName(std::string_view name) { return !name.empty() && name[0] == '.'; }
