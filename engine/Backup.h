#pragma once
// Backup copies: "<dir>/<yyyy.mm.dd.hh.nn.ss><file name>". An existing backup is
// never replaced: when a copy of that second is there already (the file rewritten
// twice in one second, or two files of the same name), the next one is named
// "<stamp>-2<file name>", then "-3", and so on.
#include "SysUtils.h"

#include <optional>

// The backup name for the n-th copy within one second (n = 1 gives the plain name).
AnsiString BackupName(const TDateTime& when, std::string_view fileName, int serial = 1);

// Copies source into folder (which must exist) under the first free backup name.
// Returns the path written, or nothing when the copy failed (errno says why).
std::optional<AnsiString> MakeBackup(const AnsiString& source, const AnsiString& folder, const TDateTime& when);
