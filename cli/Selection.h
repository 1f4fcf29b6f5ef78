#pragma once
// Which names a walk takes: the source extensions (--ext), the --exclude globs, and
// no hidden folders.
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
    std::vector<std::string> excludes; // fnmatch globs

    // A file name ends with one of the extensions (case counts).
    bool Takes(std::string_view name) const;
    // The glob matches the path as walked or its last component.
    bool Excludes(const std::string& path) const;
};

// A folder the walk never enters: its name starts with '.'.
inline bool IsHiddenName(std::string_view name) { return !name.empty() && name[0] == '.'; }
