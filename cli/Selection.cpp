#include "Selection.h"

#include <fnmatch.h>
#include <stdexcept>

const std::vector<std::string>& DefaultExtensions() {
    static const std::vector<std::string> extensions {".c",   ".h",   ".cc",  ".cpp", ".cxx", ".c++",
                                                      ".hh",  ".hpp", ".hxx", ".h++", ".inl", ".ipp"};
    return extensions;
}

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
    for (const std::string& extension : extensions)
        if (name.size() > extension.size() && name.ends_with(extension)) return true;
    return false;
}

bool Selection::Excludes(const std::string& path) const {
    if (excludes.empty()) return false;
    std::string_view trimmed = path;
    while (trimmed.size() > 1 && trimmed.ends_with('/')) trimmed.remove_suffix(1);
    const std::string base(trimmed.substr(trimmed.rfind('/') == std::string_view::npos ? 0 : trimmed.rfind('/') + 1));
    for (const std::string& glob : excludes)
        if (::fnmatch(glob.c_str(), path.c_str(), 0) == 0 || ::fnmatch(glob.c_str(), base.c_str(), 0) == 0) return true;
    return false;
}
