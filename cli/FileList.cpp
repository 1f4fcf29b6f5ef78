/*
 * Turns a --files-from list into names: ReadFileList loads the whole file or standard input into
 * one string, then ParseFileList cuts it at newlines or NULs and passes each piece through
 * sys::PathFromUser.
 */
#include "FileList.h"

#include "Errors.h"
#include "sys/File.h"
#include "sys/Path.h"

std::optional<std::string> ParseFileList(std::string_view bytes, bool nulSeparated, std::vector<std::string>& names) {
    const char separator = nulSeparated ? '\0' : '\n';
    // Checked before any name is taken, so a refused list appends nothing.
    if (!nulSeparated && bytes.find('\0') != std::string_view::npos)
        return "holds a NUL byte (use -0 for a NUL-separated list)";
    while (!bytes.empty()) {
        const size_t end = bytes.find(separator);
        std::string_view name = bytes.substr(0, end);
        // A list written on Windows ends its lines with CR LF; no real name ends with CR.
        if (!nulSeparated && name.ends_with('\r')) name.remove_suffix(1);
        if (!name.empty()) names.push_back(sys::PathFromUser(std::string(name)));
        // No separator left: the rest was the last name, so a list lacking a final separator loses
        // nothing.
        if (end == std::string_view::npos) break;
        bytes.remove_prefix(end + 1);
    }
    return std::nullopt;
}

std::string ReadFileList(const std::string& path) {
    sys::File file = path == "-" ? sys::File::Standard(0) : sys::File::Open(path, sys::kRead);
    if (!file) throw FileError(sys::ErrorText(sys::LastError()), sys::LastError());
    std::string bytes;
    char buffer[1 << 16];
    for (int64_t n; (n = file.Read(buffer, sizeof buffer)) != 0;) {
        if (n < 0) throw FileError(sys::ErrorText(sys::LastError()), sys::LastError());
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
}
