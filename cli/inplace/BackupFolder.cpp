/*
 * Makes the backup folder tree on first need, copies each file into it under a temporary name, and
 * later gives each copy its final name and a record. Prepare works out which folder below path_ a
 * file's copy belongs in, makes that folder and every one above it, each with a marker, and writes
 * a full copy carrying the file's permission bits and times. Publish then links the copy under the
 * first free serial name and appends one line to that folder's marker, and Flush makes those
 * records and names durable. The maps of made folders and of next serials are shared between
 * threads, each behind its own mutex.
 */
#include "BackupFolder.h"

#include "Backup.h"
#include "FileError.h"
#include "Manifest.h"
#include "TempFile.h"

#include "sys/FileSystem.h"
#include "sys/Path.h"

#include <cerrno>
#include <filesystem>

namespace {

// Creates the folder and every missing folder above it; each new one is made
// durable in its parent. Raises FileError.
void MakeFolders(const std::filesystem::path& folder) {
    std::error_code ec;
    sys::FileInfo info;
    const std::string name = sys::Utf8Of(folder);
    // The first Info does not follow links and sees the link itself; the second follows it, so
    // only a link whose target is missing is refused here.
    if (sys::Info(name, info, false) && info.type == sys::FileType::Link && !sys::Info(name, info))
        throw FileError("the backup folder " + name + " is a symbolic link to a missing folder");
    if (std::filesystem::is_directory(folder, ec)) return;
    // Parents are made first, up to the root; the check against parent_path() stops at a root such
    // as "/", whose parent is itself.
    if (folder.has_parent_path() && folder.parent_path() != folder) MakeFolders(folder.parent_path());
    // An entry that already exists is accepted here, and the next line checks that it really is a
    // folder.
    if (!sys::MakeFolder(name) && sys::LastError() != EEXIST) ThrowSystemError("cannot create the backup folder " + name);
    if (!std::filesystem::is_directory(folder, ec)) ThrowSystemError("cannot create the backup folder " + name, ENOTDIR);
    SyncFolder(folder.has_parent_path() ? sys::Utf8Of(folder.parent_path()) : ".");
}

void WriteMarker(const std::string& folder) {
    const std::string path = folder + "/" + kBackupMarker;
    sys::File marker = sys::File::Open(path, sys::kWrite | sys::kCreate | sys::kExclusive, 0644);
    // With kExclusive an existing marker is left as it is, records and all; only a new marker gets
    // the header.
    if (!marker && sys::LastError() == EEXIST) return;
    if (!marker) ThrowSystemError("cannot mark the backup folder " + folder);
    if (!marker.WriteAll(ManifestHeader()) || !marker.Close()) {
        // A marker cut short is removed, so a later attempt creates it again with a complete
        // header.
        sys::Remove(path);
        throw FileError("cannot mark the backup folder " + folder);
    }
}

} // namespace

BackupFolder::BackupFolder(std::string path, std::string run)
    : path_(std::move(path)), run_(std::move(run)), current_(sys::CurrentFolder()) {}

std::string BackupFolder::MirrorOf(const std::string& absolute) const {
    if (current_.empty()) return {};
    const std::string below = sys::Utf8Of(sys::PathOf(absolute).parent_path().lexically_relative(sys::PathOf(current_)));
    // For current folder /home/u: /home/u/src/x.c gives "src", /home/u/x.c gives "." and /tmp/y.c
    // gives "../../tmp"; the last two go to the top ("").
    if (below.empty() || below == "." || below == ".." || below.starts_with("../")) return {};
    return below;
}

void BackupFolder::Ensure(const std::string& below) {
    // Each folder made once, from the top down; a failure fails every file whose
    // backup goes there, with the same words.
    std::lock_guard lock(made_);
    std::string folder;
    for (size_t at = 0;;) {
        // The empty name stands for path_ itself, so "src/util" walks "", "src", "src/util" in
        // turn; a stored failure is raised again on every later call for that folder.
        auto [known, fresh] = ensured_.try_emplace(folder);
        if (fresh) {
            const std::string path = folder.empty() ? path_ : path_ + "/" + folder;
            try {
                MakeFolders(sys::PathOf(path));
                WriteMarker(path);
            } catch (const FileError&) {
                known->second = std::current_exception();
            }
        }
        if (known->second) std::rethrow_exception(known->second);
        if (at >= below.size()) return;
        const size_t slash = below.find('/', at);
        folder = below.substr(0, slash);
        at = slash == std::string::npos ? below.size() : slash + 1;
    }
}

BackupCopy BackupFolder::Prepare(const std::string& file, const InputFile& in) {
    namespace fs = std::filesystem;
    const fs::path given = sys::PathOf(file);
    const std::string absolute =
        sys::Utf8Of((given.is_absolute() || current_.empty() ? given : sys::PathOf(current_) / given).lexically_normal());
    const std::string below = MirrorOf(absolute);
    Ensure(below);
    BackupCopy backup {nullptr, Now(), ExtractFileName(file), below.empty() ? path_ : path_ + "/" + below, absolute, 0};
    const std::string name = BackupName(backup.when, backup.name);
    backup.copy = std::make_unique<TempFile>(backup.folder + "/" + name, "the backup copy " + name + " in " + backup.folder);
    TempFile& copy = *backup.copy;
    copy.CopyAll(in.File());
    // A backup is only a copy: it must not run with its owner's rights.
    if (!copy.File().SetMode(in.Info().mode & 0777)) ThrowSystemError("cannot make a backup copy in " + backup.folder);
    copy.File().SetTimes(in.Info().accessed, in.Info().modified);
    sys::FileInfo info;
    if (!copy.File().Info(info)) ThrowSystemError("cannot make a backup copy in " + backup.folder);
    // The size is read back from the copy itself and goes into the record in Publish.
    backup.size = info.size;
    copy.Close();
    return backup;
}

std::string BackupFolder::Publish(BackupCopy& backup, uint64_t writtenHash) {
    // Many files of one name (every folder's config.h) in one second would
    // otherwise try every taken serial again, one after the other.
    const std::string key = backup.folder + "/" + BackupName(backup.when, backup.name);
    std::lock_guard lock(serials_);
    // Held by reference: after a success it stays at the serial just taken, so the next copy with
    // the same key starts there and moves on from it.
    int& serial = nextSerial_[key];
    for (serial = std::max(serial, 1); serial <= 10000; ++serial) {
        const std::string name = BackupName(backup.when, backup.name, serial);
        const std::string path = backup.folder + "/" + name;
        if (!backup.copy->LinkAs(path)) continue;
        // One write in append mode: lines of other runs working meanwhile never mix with it.
        const std::string marker = backup.folder + "/" + kBackupMarker;
        sys::File records = sys::File::Open(marker, sys::kWrite | sys::kAppend | sys::kCreate, 0644);
        if (!records || !records.WriteAll(BackupLine({run_, backup.path, name, backup.size, writtenHash})) ||
            !records.Close())
            ThrowSystemError("cannot record the backup copy " + path + " in " + marker);
        return path;
    }
    throw FileError {"cannot make a backup copy in " + backup.folder + ": too many copies within one second"};
}

void BackupFolder::Flush(const std::string& folder) {
    const std::string marker = folder + "/" + kBackupMarker;
    // Opened only to flush the lines Publish appended; the folder is flushed next for the names.
    sys::File records = sys::File::Open(marker, sys::kRead);
    if (!records || !records.Sync()) ThrowSystemError("cannot flush " + marker);
    SyncFolder(folder);
}
