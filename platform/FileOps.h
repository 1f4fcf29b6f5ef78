#pragma once
// File-system calls that report success as a flag.
#include "AnsiString.h"

// Makes one folder; false when it could not (it exists already, no permission, ...).
bool CreateDir(const AnsiString& path);
// True when a regular file (not a folder) is at the path.
bool FileExists(const AnsiString& path);
// Deletes a file. A file without any write permission bit counts as read-only
// and is refused, whoever runs the program.
bool DeleteFile(const AnsiString& path);
// Copies the whole file, keeping its mode and modification time. With failIfExists
// false an existing file at newPath is replaced. True only when every byte was
// copied; a failed copy leaves nothing at newPath that was not there before.
bool CopyFileA(const AnsiString& existingPath, const AnsiString& newPath, bool failIfExists);
