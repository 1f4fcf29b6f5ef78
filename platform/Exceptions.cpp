/*
 * Gives each stream error its fixed message, adding the path where there is one, and keeps the
 * error number beside it.
 */
#include "Exceptions.h"

#include <cerrno>
#include <string>

EFOpenError::EFOpenError(const AnsiString& path, int error)
    : EStreamError("Cannot open file " + path, error) {}

EFCreateError::EFCreateError(const AnsiString& path, int error)
    : EStreamError("Cannot create file " + path, error) {}

EWriteError::EWriteError(int error) : EStreamError("Stream write error", error) {}

EReadError::EReadError(int error) : EStreamError("Stream read error", error) {}

namespace {

AnsiString SizeText(size_t bytes) {
    // Below one MiB the size shows in bytes, from there in whole MB rounded down: 3145727 bytes
    // shows as "2 MB".
    if (bytes < (size_t(1) << 20)) return std::to_string(bytes) + " bytes";
    return std::to_string(bytes >> 20) + " MB";
}

} // namespace

// The error number is always EFBIG.
EFileTooLarge::EFileTooLarge(const AnsiString& path, size_t limit, bool formatted)
    : EStreamError("Cannot open file " + path + (formatted ? ": its formatted text is larger than " : ": it is larger than ") +
                       SizeText(limit) + ", the most this window can hold in the memory available",
                   EFBIG) {}
