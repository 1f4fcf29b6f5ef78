#pragma once
// The folder the -i backups go to, made the first time a backup is needed, so a
// run that changes nothing leaves no trace. A small marker file in it tells a
// later -r walk to stay out.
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
    std::string name; // of the file copied
};

class BackupFolder {
public:
    explicit BackupFolder(std::string path) : path_(std::move(path)) {}

    // Copies the open file `in` (argument `file`) into the folder under a temporary
    // name, without set-id bits; not flushed yet. Raises FileError.
    BackupCopy Prepare(const std::string& file, const InputFile& in);
    // Gives the copy, once it is on disk, the first free backup name, so that an
    // earlier backup is never replaced; the folder is not flushed. Returns the path.
    // Raises FileError.
    std::string Publish(BackupCopy& copy);
    const std::string& Path() const { return path_; }

private:
    void Ensure();

    std::string path_;
    std::mutex serials_;
    std::map<std::string, int> nextSerial_; // per plain backup name: the first serial not known taken
    std::once_flag made_;
    std::exception_ptr failure_;
};
