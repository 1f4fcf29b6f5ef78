#include "Exceptions.h"

EFOpenError::EFOpenError(const AnsiString& path, int error)
    : EStreamError("Cannot open file " + path, error) {}

EFCreateError::EFCreateError(const AnsiString& path, int error)
    : EStreamError("Cannot create file " + path, error) {}

EWriteError::EWriteError(int error) : EStreamError("Stream write error", error) {}

EReadError::EReadError(int error) : EStreamError("Stream read error", error) {}
