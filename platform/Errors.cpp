/*
 * Builds OutputError and FileError messages from the system's text for an error code; an empty
 * what leaves that text alone.
 */
#include "Errors.h"

#include "sys/File.h"

OutputError::OutputError(int code) : Error("write error: " + sys::ErrorText(code)), code_(code) {}

void ThrowSystemError(const std::string& what, int code) {
    throw FileError(what.empty() ? sys::ErrorText(code) : what + ": " + sys::ErrorText(code), code);
}

void ThrowSystemError(const std::string& what) { ThrowSystemError(what, sys::LastError()); }
