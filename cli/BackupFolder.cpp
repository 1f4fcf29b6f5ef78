/*
 * Creates the backup folder on first need and places copies in it under names that never replace
 * one another. Ensure builds the folder chain and its marker once per object and rethrows the
 * stored error on every later call. Prepare copies an open input into a temporary file there,
 * keeping its permission bits and times. Publish then links that copy under the first free serial,
 * with a mutex-guarded map remembering where each name's search stopped.
 */
#include "BackupFolder.h"

#include "Backup.h"
#include "FileError.h"
#include "TempFile.h"

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace {

constexpr std::string_view kMarkerText =
    "This folder holds the backup copies quolmar-indent -i made.\n"
    "quolmar-indent -r never enters a folder holding this file.\n";

// Creates the folder and every missing folder above it; each new one is made
// durable in its parent. Returns an error message, empty when all went well.
std::string MakeFolders(const std::filesystem::path& folder) {
    std::error_code ec;
    struct stat info {};
    // A link to a missing folder gets its own message, since mkdir would fail on it with EEXIST
    // and the check below would only report ENOTDIR.
    if (::lstat(folder.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && ::stat(folder.c_str(), &info) != 0)
        return "the backup folder " + folder.string() + " is a symbolic link to a missing folder";
    if (std::filesystem::is_directory(folder, ec)) return {};
    // Recursion climbs to the root, whose parent is itself, or to a relative path's first part,
    // which has no parent.
    if (folder.has_parent_path() && folder.parent_path() != folder) {
        std::string error = MakeFolders(folder.parent_path());
        if (!error.empty()) return error;
    }
    // EEXIST is accepted because the folder may appear between the check and mkdir; the next test
    // then rejects a non-folder of that name.
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
        return "cannot create the backup folder " + folder.string() + ": " + std::strerror(errno);
    if (!std::filesystem::is_directory(folder, ec))
        return "cannot create the backup folder " + folder.string() + ": " + std::strerror(ENOTDIR);
    try {
        // The parent is synced, not the new folder; a one-part relative path has no parent, so the
        // current folder stands in.
        SyncFolder(folder.has_parent_path() ? folder.parent_path().string() : ".");
    } catch (const FileError& error) {
        return error.reason;
    }
    return {};
}

std::string WriteMarker(const std::string& folder) {
    const std::string path = folder + "/" + kBackupMarker;
    // O_EXCL leaves an existing marker untouched, which counts as success. A short write removes
    // the file so no partial marker stays.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) return {};
    if (fd < 0) return "cannot mark the backup folder " + folder + ": " + std::strerror(errno);
    const bool ok = ::write(fd, kMarkerText.data(), kMarkerText.size()) == static_cast<ssize_t>(kMarkerText.size());
    ::close(fd);
    if (!ok) {
        ::unlink(path.c_str());
        return "cannot mark the backup folder " + folder;
    }
    return {};
}

} // namespace

void BackupFolder::Ensure() {
    std::call_once(made_, [this] {
        error_ = MakeFolders(path_);
        if (error_.empty()) error_ = WriteMarker(path_);
    });
    if (!error_.empty()) throw FileError {error_};
}

BackupCopy BackupFolder::Prepare(const std::string& file, const InputFile& in) {
    Ensure();
    BackupCopy backup {nullptr, Now(), ExtractFileName(file)};
    const std::string name = BackupName(backup.when, backup.name);
    backup.copy = std::make_unique<TempFile>(path_ + "/" + name, "the backup copy " + name + " in " + path_);
    TempFile& copy = *backup.copy;
    copy.CopyAll(in.Fd());
    // A backup is only a copy: it must not run with its owner's rights.
    if (::fchmod(copy.Fd(), in.Info().st_mode & 0777) != 0) ThrowSystemError("cannot make a backup copy in " + path_);
    const struct timespec times[2] = {in.Info().st_atim, in.Info().st_mtim};
    ::futimens(copy.Fd(), times);
    copy.Close();
    return backup;
}

std::string BackupFolder::Publish(BackupCopy& backup) {
    // Many files of one name (every folder's config.h) in one second would
    // otherwise try every taken serial again, one after the other.
    const std::string key = BackupName(backup.when, backup.name);
    std::lock_guard lock(serials_);
    int& serial = nextSerial_[key];
    // The map keeps the last serial that linked for each name. A second config.h in the same
    // second starts at the first one's serial 1, finds it taken and links as 2.
    for (serial = std::max(serial, 1); serial <= 10000; ++serial) {
        const std::string path = path_ + "/" + BackupName(backup.when, backup.name, serial);
        if (backup.copy->LinkAs(path)) return path;
    }
    throw FileError {"cannot make a backup copy in " + path_ + ": too many copies within one second"};
}
