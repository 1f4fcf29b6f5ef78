#pragma once
// -i: one file rewritten with its formatted text, after a backup copy. In two
// halves, so that the flushing can be shared by many files: the preparation
// writes the new text and the backup under temporary names; the commit makes
// both durable, gives the backup its name, and only then replaces the file.
#include "BackupFolder.h"
#include "Options.h"
#include "Outcome.h"
#include "TempFile.h"

#include <memory>
#include <optional>
#include <vector>

struct PendingRewrite {
    std::string target;               // the file replaced (a symbolic link's target)
    sys::FileInfo info;               // of the file as it was read
    std::unique_ptr<TempFile> text;   // the new text, closed, with the file's owner, mode and attributes
    BackupCopy backup;                // not yet under its backup name
    BackupFolder* folder = nullptr;
    std::optional<FormatTally> tally; // what the rules met in the file
};

// A symbolic link stays a link: the file it points to is the one rewritten. This
// gives that file for a path. Raises FileError.
std::string RealTarget(const std::string& path);
// Why the file may not be rewritten, or nothing.
std::string RewriteRefusal(const std::string& path, const sys::FileInfo& info);
// A file with several names (hard links) keeps its inode, so that every name
// sees the new text: the complete text of `text` is copied over the bytes of the
// file `like` describes, once room for it is reserved. Raises FileError.
void OverwriteInPlace(const std::string& target, const sys::FileInfo& like, const TempFile& text);

// Nothing when the file equals its formatted text already (then nothing is
// touched); otherwise the rewrite to commit. Raises FileError, leaving the file
// as it was.
// Without a backup folder (--no-backup) no copy is made.
// `tally` gets what the rules met, whatever becomes of the file.
std::unique_ptr<PendingRewrite> PrepareRewrite(const std::string& path, const FileFormat& format, BackupFolder* backups,
                                               std::optional<FormatTally>& tally);

// Commits the rewrites in this order: the data of every backup and new text on
// disk (one flush per file system); the backups under their names and each backup
// folder flushed once; then the files replaced (or, with hard links, overwritten
// in place) and each of their folders flushed once. One outcome per rewrite: a
// failure leaves that file as it was (or, past the rename, says so).
std::vector<Outcome> CommitRewrites(const std::vector<PendingRewrite*>& rewrites);
