#include "BackupFolder.h"

#include "Backup.h"
#include "FileError.h"
#include "TempFile.h"

#include "sys/FileSystem.h"

#include <cerrno>
#include <filesystem>

namespace {

constexpr std::string_view kMarkerText =
    "This folder holds the backup copies quolmar-indent -i made.\n"
    "quolmar-indent -r never enters a folder holding this file.\n";

// Creates the folder and every missing folder above it; each new one is made
// durable in its parent. Raises FileError.
void MakeFolders(const std::filesystem::path& folder) {
    std::error_code ec;
    sys::FileInfo info;
    if (sys::Info(folder.string(), info, false) && info.type == sys::FileType::Link && !sys::Info(folder.string(), info))
        throw FileError("the backup folder " + folder.string() + " is a symbolic link to a missing folder");
    if (std::filesystem::is_directory(folder, ec)) return;
    if (folder.has_parent_path() && folder.parent_path() != folder) MakeFolders(folder.parent_path());
    if (!sys::MakeFolder(folder.string()) && sys::LastError() != EEXIST)
        ThrowSystemError("cannot create the backup folder " + folder.string());
    if (!std::filesystem::is_directory(folder, ec))
        ThrowSystemError("cannot create the backup folder " + folder.string(), ENOTDIR);
    SyncFolder(folder.has_parent_path() ? folder.parent_path().string() : ".");
}

void WriteMarker(const std::string& folder) {
    const std::string path = folder + "/" + kBackupMarker;
    sys::File marker = sys::File::Open(path, sys::kWrite | sys::kCreate | sys::kExclusive, 0644);
    if (!marker && sys::LastError() == EEXIST) return;
    if (!marker) ThrowSystemError("cannot mark the backup folder " + folder);
    if (!marker.WriteAll(kMarkerText) || !marker.Close()) {
        sys::Remove(path);
        throw FileError("cannot mark the backup folder " + folder);
    }
}

} // namespace

void BackupFolder::Ensure() {
    // Made once; a failure fails every file that needs a backup, with the same words.
    std::call_once(made_, [this] {
        try {
            MakeFolders(path_);
            WriteMarker(path_);
        } catch (const FileError&) {
            failure_ = std::current_exception();
        }
    });
    if (failure_) std::rethrow_exception(failure_);
}

BackupCopy BackupFolder::Prepare(const std::string& file, const InputFile& in) {
    Ensure();
    BackupCopy backup {nullptr, Now(), ExtractFileName(file)};
    const std::string name = BackupName(backup.when, backup.name);
    backup.copy = std::make_unique<TempFile>(path_ + "/" + name, "the backup copy " + name + " in " + path_);
    TempFile& copy = *backup.copy;
    copy.CopyAll(in.File());
    // A backup is only a copy: it must not run with its owner's rights.
    if (!copy.File().SetMode(in.Info().mode & 0777)) ThrowSystemError("cannot make a backup copy in " + path_);
    copy.File().SetTimes(in.Info().accessed, in.Info().modified);
    copy.Close();
    return backup;
}

std::string BackupFolder::Publish(BackupCopy& backup) {
    // Many files of one name (every folder's config.h) in one second would
    // otherwise try every taken serial again, one after the other.
    const std::string key = BackupName(backup.when, backup.name);
    std::lock_guard lock(serials_);
    int& serial = nextSerial_[key];
    for (serial = std::max(serial, 1); serial <= 10000; ++serial) {
        const std::string path = path_ + "/" + BackupName(backup.when, backup.name, serial);
        if (backup.copy->LinkAs(path)) return path;
    }
    throw FileError {"cannot make a backup copy in " + path_ + ": too many copies within one second"};
}
