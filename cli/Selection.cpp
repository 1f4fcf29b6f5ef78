/*
 * Decides which file names a walk takes. Extension lists come from a fixed default set or a comma
 * list, and exclusion applies the ignore patterns to the path and to every folder above it.
 */
#include "Selection.h"

#include <stdexcept>

const std::vector<std::string>& DefaultExtensions() {
    static const std::vector<std::string> extensions {".c",   ".h",   ".cc",  ".cpp", ".cxx", ".c++",
                                                      ".hh",  ".hpp", ".hxx", ".h++", ".inl", ".ipp"};
    return extensions;
}

// Each comma-separated item loses one leading dot and gets it back, so "c,.h" gives {".c", ".h"};
// "", ".", "c," and "c,,h" all throw.
std::vector<std::string> ParseExtensions(std::string_view list) {
    std::vector<std::string> extensions;
    for (;;) {
        const size_t comma = list.find(',');
        std::string_view item = list.substr(0, comma);
        if (item.starts_with('.')) item.remove_prefix(1);
        if (item.empty()) throw std::invalid_argument("an empty extension");
        extensions.push_back("." + std::string(item));
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return extensions;
}

bool Selection::Takes(std::string_view name) const {
    // The name must be longer than the extension, so a file named just ".c" is not taken.
    for (const std::string& extension : extensions)
        if (name.size() > extension.size() && name.ends_with(extension)) return true;
    return false;
}

bool Selection::Excludes(std::string_view relative, bool isFolder) const {
    // With no patterns nothing is excluded. Otherwise trailing slashes are dropped, keeping a lone
    // "/", so "src/" is matched as "src".
    if (excludes.Empty()) return false;
    while (relative.size() > 1 && relative.ends_with('/')) relative.remove_suffix(1);
    // A folder left out leaves out all below it, whatever a later pattern says.
    for (size_t slash = relative.find('/'); slash != std::string_view::npos; slash = relative.find('/', slash + 1))
        if (excludes.Match(relative.substr(0, slash), true) == IgnoreRules::Verdict::Ignored) return true;
    // For "a/b/c.c" the loop has already tested "a" and "a/b" as folders; the full path is matched
    // last, with its own kind.
    return excludes.Match(relative, isFolder) == IgnoreRules::Verdict::Ignored;
}
