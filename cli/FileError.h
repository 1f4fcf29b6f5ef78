#pragma once
// A failure with one file: raised where it happens, caught by the file's task and
// reported with the others, in the order of the arguments. The file is left as it was.
#include <cerrno>
#include <cstring>
#include <string>

struct FileError {
    std::string reason;
};

// "<what>: <system reason>"; what may be empty.
[[noreturn]] inline void ThrowSystemError(const std::string& what, int error = errno) {
    throw FileError {what.empty() ? std::string(std::strerror(error)) : what + ": " + std::strerror(error)};
}
