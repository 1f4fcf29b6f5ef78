#pragma once
// Backup copies: "<dir>/<yyyy.mm.dd.hh.nn.ss><file name>". An existing backup is
// never replaced: when a copy of that second is there already (the file rewritten
// twice in one second, or two files of the same name), the next one is named
// "<stamp>-2<file name>", then "-3", and so on. A name that would not fit in one
// folder entry (255 bytes) is shortened: the stamp, the start of the name, "~", a
// hash of the whole name and the extension.
#include "SysUtils.h"

#include <optional>

// The longest name one folder entry holds.
constexpr size_t kMaxNameBytes = 255;

// The backup name for the n-th copy within one second (n = 1 gives the plain name).
AnsiString BackupName(const TDateTime& when, std::string_view fileName, int serial = 1);

// `name` when it has at most `limit` bytes; otherwise its start, "~", eight hex
// digits of a hash of the whole name and (with keepExtension) its extension, in
// `limit` bytes at most. Never cuts a UTF-8 character in two.
std::string ShortenName(std::string_view name, size_t limit, bool keepExtension);

// True for a name BackupName can give: the stamp and at least one more byte.
bool IsBackupName(std::string_view name);

// Copies source into folder (which must exist) under the first free backup name.
// Returns the path written, or nothing when the copy failed (errno says why).
std::optional<AnsiString> MakeBackup(const AnsiString& source, const AnsiString& folder, const TDateTime& when);
