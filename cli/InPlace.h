#pragma once
// -i: one file rewritten with its formatted text, after a backup copy.
#include "BackupFolder.h"
#include "Options.h"
#include "Outcome.h"

// Unchanged when the file equals its formatted text already (then nothing is
// touched), Rewritten otherwise. Raises FileError, leaving the file as it was.
Result RewriteInPlace(const std::string& path, const Options& options, BackupFolder& backups);
