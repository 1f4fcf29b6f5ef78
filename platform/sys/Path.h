#pragma once
// Paths are UTF-8 with '/' everywhere above the seam. std::filesystem would read a
// narrow string in the system's code page on Windows, so paths go through these.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sys {

inline std::filesystem::path PathOf(std::string_view utf8) {
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

inline std::string Utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.generic_u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

// A path as the user typed it, in the form used inside: on Windows '\' is a
// separator and becomes '/', so that names are never shown with both. Elsewhere
// a backslash is a character of the name and stays.
std::string PathFromUser(std::string path);

// The file names a command-line operand stands for. The shell expands wildcards
// on POSIX systems, so there it is the operand itself; on Windows a '*' or '?' in
// its last component is matched here (sorted), and an operand that matches
// nothing stays as it is, to be reported as missing.
void ExpandWildcards(std::vector<std::string>& operands);

} // namespace sys
