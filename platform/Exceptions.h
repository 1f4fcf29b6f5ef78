#pragma once
// The exception family the program raises and shows. Message() is the text the
// exception box shows; what() returns the same bytes for standard handlers.
#include "AnsiString.h"

#include <cstddef>
#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(AnsiString message) : message_(std::move(message)) {}
    const AnsiString& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    AnsiString message_;
};

// File errors keep errno beside the message, so callers that want the reason
// (the command line) can say it without changing the message itself.
class EStreamError : public Exception {
public:
    EStreamError(AnsiString message, int error) : Exception(std::move(message)), error_(error) {}
    int ErrorCode() const noexcept { return error_; }

private:
    int error_;
};

// "Cannot open file <path>"
class EFOpenError : public EStreamError {
public:
    EFOpenError(const AnsiString& path, int error);
};

// "Cannot create file <path>"
class EFCreateError : public EStreamError {
public:
    EFCreateError(const AnsiString& path, int error);
};

// "Stream write error"
class EWriteError : public EStreamError {
public:
    explicit EWriteError(int error);
};

// A read that failed after the file was opened.
class EReadError : public EStreamError {
public:
    explicit EReadError(int error);
};

// A text that is not a whole number in one of the accepted forms.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A file, or its formatted text, above what the window can hold in memory:
// "Cannot open file <path>: ... larger than <limit> ...".
class EFileTooLarge : public EStreamError {
public:
    EFileTooLarge(const AnsiString& path, size_t limit, bool formatted);
};
