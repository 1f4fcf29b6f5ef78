#pragma once
// The folder the -i backups go to, made the first time a backup is needed, so a
// run that changes nothing leaves no trace. A small marker file in it tells a
// later -r walk to stay out.
#include "InputFile.h"

#include <mutex>
#include <string>

// The marker's name; the walk never enters a folder that holds one.
inline constexpr const char* kBackupMarker = ".quolmar-backups";

class BackupFolder {
public:
    explicit BackupFolder(std::string path) : path_(std::move(path)) {}

    // Copies the open file `in` (argument `file`) into the folder under its backup
    // name, never replacing an earlier backup, without set-id bits, and makes the
    // copy and its name durable. Raises FileError.
    std::string Backup(const std::string& file, const InputFile& in);

private:
    void Ensure();

    std::string path_;
    std::once_flag made_;
    std::string error_;
};
