#include "BackupFolder.h"

#include "Backup.h"
#include "FileError.h"

#include <filesystem>

void BackupFolder::Ensure() {
    std::call_once(made_, [this] {
        std::error_code ec;
        std::filesystem::create_directories(path_, ec);
        if (!ec && !std::filesystem::is_directory(path_, ec)) ec = std::make_error_code(std::errc::not_a_directory);
        error_ = ec.value();
    });
    if (error_) ThrowSystemError("cannot create the backup folder " + path_, error_);
}

std::string BackupFolder::Backup(const std::string& file) {
    Ensure();
    std::optional<AnsiString> copy = MakeBackup(file, path_, Now());
    if (!copy) ThrowSystemError("cannot make a backup copy in " + path_);
    return *copy;
}
