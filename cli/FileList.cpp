#include "FileList.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

std::optional<std::string> ParseFileList(std::string_view bytes, bool nulSeparated, std::vector<std::string>& names) {
    const char separator = nulSeparated ? '\0' : '\n';
    if (!nulSeparated && bytes.find('\0') != std::string_view::npos)
        return "holds a NUL byte (use -0 for a NUL-separated list)";
    while (!bytes.empty()) {
        const size_t end = bytes.find(separator);
        std::string_view name = bytes.substr(0, end);
        // A list written on Windows ends its lines with CR LF; no real name ends with CR.
        if (!nulSeparated && name.ends_with('\r')) name.remove_suffix(1);
        if (!name.empty()) names.emplace_back(name);
        if (end == std::string_view::npos) break;
        bytes.remove_prefix(end + 1);
    }
    return std::nullopt;
}

std::string ReadFileList(const std::string& path) {
    const int fd = path == "-" ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error(std::strerror(errno));
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            if (fd != STDIN_FILENO) ::close(fd);
            throw std::runtime_error(std::strerror(error));
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    if (fd != STDIN_FILENO) ::close(fd);
    return bytes;
}
