#pragma once
// The folder the -i backups go to, made the first time a backup is needed, so a
// run that changes nothing leaves no trace. The backup of a file below the
// current folder goes to the same folder below it (src/util/x.c to
// backup/src/util/), so that files of one name stay apart and traceable; one of a
// file elsewhere goes to the top. A marker file in each of these folders tells a
// later -r walk to stay out and records each backup (see Manifest.h).
#include "InputFile.h"
#include "SysUtils.h"
#include "TempFile.h"

#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>

// The marker's name; the walk never enters a folder that holds one.
inline constexpr const char* kBackupMarker = ".quolmar-backups";

// A complete copy under a temporary name, waiting for its backup name.
struct BackupCopy {
    std::unique_ptr<TempFile> copy;
    TDateTime when;
    std::string name;   // of the file copied
    std::string folder; // the backup folder it goes to
    std::string path;   // of the file copied, absolute
    uint64_t size = 0;  // of the copy
};

class BackupFolder {
public:
    // `run` names this run in the records.
    BackupFolder(std::string path, std::string run);

    // Copies the open file `in` (argument `file`) into its backup folder under a
    // temporary name, without set-id bits; not flushed yet. Raises FileError.
    BackupCopy Prepare(const std::string& file, const InputFile& in);
    // Gives the copy, once it is on disk, the first free backup name, so that an
    // earlier backup is never replaced, and records it in its folder's marker with
    // the hash of the text written; neither is flushed. Returns the path. Raises
    // FileError.
    std::string Publish(BackupCopy& copy, uint64_t writtenHash);
    // Makes a folder's records and names durable, where the whole file system
    // could not be flushed. Raises FileError.
    void Flush(const std::string& folder);
    const std::string& Path() const { return path_; }

private:
    // The folder below path_ a file's backup goes to ("" for the top).
    std::string MirrorOf(const std::string& absolute) const;
    // Makes that folder and the ones above it, each marked.
    void Ensure(const std::string& below);

    std::string path_;
    std::string run_;
    std::string current_; // the current folder, where mirroring starts
    std::mutex serials_;
    std::map<std::string, int> nextSerial_; // per plain backup path: the first serial not known taken
    std::mutex made_;
    std::map<std::string, std::exception_ptr> ensured_; // per folder below path_: its failure, if any
};
