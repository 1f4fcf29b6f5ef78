#pragma once
// The names of a --files-from list: one a line, or NUL-separated with -0.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Appends the list's names (empty entries skipped) to `names`; a line's one
// trailing CR is no part of its name. Returns the reason
// when the list cannot be taken: a NUL byte in a list read a line at a time means
// the list was made for -0, and cutting it at lines would name wrong files.
std::optional<std::string> ParseFileList(std::string_view bytes, bool nulSeparated, std::vector<std::string>& names);

// Reads a whole list from a file or, for "-", standard input. Raises FileError
// with the system's reason.
std::string ReadFileList(const std::string& path);
