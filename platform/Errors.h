#pragma once
// The failures the command line reports, one family: each is raised where it
// arises and caught in one place, which tells the user.
#include <stdexcept>
#include <string>

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A bad option, value or combination: nothing was done.
class UsageError : public Error {
public:
    using Error::Error;
};

// A failure with one file: that file is left as it was and the run goes on.
class FileError : public Error {
public:
    explicit FileError(const std::string& reason, int code = 0) : Error(reason), code_(code) {}
    // The system's error number behind it, 0 when none.
    int Code() const noexcept { return code_; }

private:
    int code_;
};

// Writing standard output failed: there is nowhere left to write to, the run ends.
class OutputError : public Error {
public:
    explicit OutputError(int code);
    int Code() const noexcept { return code_; }

private:
    int code_;
};

// FileError "<what>: <the system's words for code>"; what may be empty.
[[noreturn]] void ThrowSystemError(const std::string& what, int code);
// The same with the reason of the last failed system call.
[[noreturn]] void ThrowSystemError(const std::string& what);
