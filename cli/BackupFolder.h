#pragma once
// The folder the -i backups go to, made the first time a backup is needed, so a
// run that changes nothing leaves no trace.
#include <mutex>
#include <string>

class BackupFolder {
public:
    explicit BackupFolder(std::string path) : path_(std::move(path)) {}

    // Copies the file into the folder under its backup name, never replacing an
    // earlier backup. Raises FileError.
    std::string Backup(const std::string& file);

private:
    void Ensure();

    std::string path_;
    std::once_flag made_;
    int error_ = 0;
};
