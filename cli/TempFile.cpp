/*
 * Writes a file's replacement beside it under a hidden name tagged with this process's id, then
 * closes, flushes and renames it over the original, or links it under another name. The
 * constructor first clears leftovers of dead runs from that folder, and the destructor unlinks the
 * temporary name unless RenameOver succeeded. Dress copies the owner, mode and extended attributes
 * of the original onto the new file before it replaces anything.
 */
#include "TempFile.h"

#include "Backup.h"
#include "FileError.h"
#include "Interrupt.h"

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <set>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr std::string_view kTag = ".quolmar-";

// "<tag><pid>-XXXXXX" at the end of a name: the pid of the run that made it.
pid_t MakerOf(std::string_view name) {
    // For ".x.quolmar-123-abcdef" the tag is found at 2, the digits before the dash give 123, and
    // exactly six characters must follow the dash; any other shape gives 0, as does a name that
    // begins with the tag.
    const size_t tag = name.rfind(kTag);
    if (name.empty() || name[0] != '.' || tag == std::string_view::npos || tag == 0) return 0;
    std::string_view rest = name.substr(tag + kTag.size());
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || rest.size() - dash - 1 != 6) return 0;
    pid_t pid = 0;
    for (char c : rest.substr(0, dash)) {
        // Once pid passes 100000000 the name is refused, so pid * 10 + 9 stays within a 32-bit
        // pid_t; a non-digit also gives 0.
        if (c < '0' || c > '9' || pid > 100000000) return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

// Removes the temporary files a killed run left in the folder: ours by name and
// owner, made by a process that no longer exists. Once per folder and run.
void RemoveLeftovers(const std::string& folder) {
    // Shared by all threads: the lock covers only the insert, so each folder is scanned once per
    // process while scans of different folders run at the same time.
    static std::mutex mutex;
    static std::set<std::string> done;
    {
        std::lock_guard lock(mutex);
        if (!done.insert(folder).second) return;
    }
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (dirent* entry = ::readdir(dir)) {
        const pid_t pid = MakerOf(entry->d_name);
        // Only a file whose maker is another process that kill(pid, 0) reports as gone (ESRCH) is
        // a candidate; a live process or a refused probe keeps the file.
        if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        struct stat info {};
        // AT_SYMLINK_NOFOLLOW examines the entry itself, so a symbolic link bearing the tag is
        // never followed; only regular files owned by the effective user are removed.
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(info.st_mode) && info.st_uid == ::geteuid()) ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

void CopyAttributes(int from, int to) {
    // The first call asks only for the size of the name list; a file system without extended
    // attributes leaves nothing to copy.
    ssize_t size = ::flistxattr(from, nullptr, 0);
    if (size < 0 && (errno == ENOTSUP || errno == ENOSYS)) return;
    if (size < 0) ThrowSystemError("cannot read the extended attributes");
    std::vector<char> names(static_cast<size_t>(size));
    size = ::flistxattr(from, names.data(), names.size());
    if (size < 0) ThrowSystemError("cannot read the extended attributes");
    std::vector<char> value;
    // The list holds NUL-terminated names back to back; each value is measured and then read into
    // one buffer reused for all names.
    for (const char* name = names.data(); name < names.data() + size; name += std::strlen(name) + 1) {
        ssize_t length = ::fgetxattr(from, name, nullptr, 0);
        if (length >= 0) {
            value.resize(static_cast<size_t>(length));
            length = ::fgetxattr(from, name, value.data(), value.size());
        }
        if (length < 0) ThrowSystemError(std::string("cannot read the extended attribute ") + name);
        // Flags 0 create or replace each attribute on the new file with the exact length read.
        if (::fsetxattr(to, name, value.data(), static_cast<size_t>(length), 0) != 0)
            ThrowSystemError(std::string("cannot keep the extended attribute ") + name);
    }
}

} // namespace

std::string FolderOf(const std::string& path) {
    // "a/b.c" gives "a", "/b.c" gives "/", and "b.c" gives ".".
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) ThrowSystemError("cannot open the folder " + folder);
    const int result = ::fsync(fd);
    // errno is saved before close, which may change it.
    const int error = errno;
    ::close(fd);
    // A file system that cannot sync folders (EINVAL) has nothing to flush.
    if (result != 0 && error != EINVAL) ThrowSystemError("cannot flush the folder " + folder, error);
}

TempFile::TempFile(const std::string& target, std::string what) : target_(target), what_(std::move(what)) {
    const std::string folder = FolderOf(target);
    // With no slash, rfind gives npos and npos + 1 wraps to 0, so the whole target is the name.
    const std::string name = target.substr(target.rfind('/') + 1);
    RemoveLeftovers(folder);
    const std::string suffix = std::string(kTag) + std::to_string(::getpid()) + "-XXXXXX";
    // The name is shortened to leave room for the leading dot and the suffix within kMaxNameBytes.
    path_ = folder + "/." + ShortenName(name, kMaxNameBytes - 1 - suffix.size(), false) + suffix;
    fd_ = Interrupt::CreateTemporary(path_);
    if (fd_ < 0) ThrowSystemError("cannot create a temporary file in " + folder);
    struct stat info {};
    // The device stays 0 when fstat fails.
    if (::fstat(fd_, &info) == 0) device_ = info.st_dev;
}

TempFile::~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    // Unless renamed over the target, the temporary name is removed; a name made by LinkAs stays,
    // since it is a separate link.
    if (!committed_) ::unlink(path_.c_str());
    Interrupt::Forget(path_);
}

void TempFile::Write(std::string_view bytes) {
    // write may take fewer bytes than asked; the loop goes on from where it stopped and retries
    // after EINTR.
    while (!bytes.empty()) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ThrowSystemError("cannot write " + what_);
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

void TempFile::CopyFrom(int fd, off_t length) {
    constexpr size_t kPiece = 1 << 18;
    // Each thread keeps one 256 KiB buffer for all its copies.
    thread_local std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(kPiece);
    for (off_t at = 0; at < length;) {
        // pread at an explicit offset leaves the descriptor's own position alone; each piece is at
        // most what remains of length.
        ssize_t n = ::pread(fd, buffer.get(), std::min<size_t>(kPiece, static_cast<size_t>(length - at)), at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ThrowSystemError("read error");
        // End of file before length bytes were read means the file got shorter.
        if (n == 0) throw FileError {"the file shrank while it was read"};
        Write(std::string_view(buffer.get(), static_cast<size_t>(n)));
        at += n;
    }
}

void TempFile::CopyAll(int fd) {
    constexpr size_t kPiece = 1 << 18;
    thread_local std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(kPiece);
    for (off_t at = 0;;) {
        ssize_t n = ::pread(fd, buffer.get(), kPiece, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ThrowSystemError("read error");
        // Unlike CopyFrom there is no expected length: the copy ends wherever pread first reports
        // end of file.
        if (n == 0) return;
        Write(std::string_view(buffer.get(), static_cast<size_t>(n)));
        at += n;
    }
}

void TempFile::Dress(int original, const struct stat& like) {
    // Owner first: changing it may clear the set-id bits the mode then restores.
    struct stat now {};
    if (::fstat(fd_, &now) != 0) ThrowSystemError("cannot read the temporary file");
    // fchown is called only when owner or group differ, so a run on files it already owns needs no
    // privilege for it; EPERM refuses the rewrite.
    if ((now.st_uid != like.st_uid || now.st_gid != like.st_gid) && ::fchown(fd_, like.st_uid, like.st_gid) != 0) {
        if (errno == EPERM) throw FileError {"cannot keep the file's owner and group: left untouched"};
        ThrowSystemError("cannot set the owner of " + path_);
    }
    // Only the permission and set-id bits of the original's mode (07777) are applied.
    if (::fchmod(fd_, like.st_mode & 07777) != 0) ThrowSystemError("cannot set the mode of " + path_);
    CopyAttributes(original, fd_);
}

void TempFile::Close() {
    if (fd_ < 0) return;
    // Start writing the bytes out now: the flush at commit then mostly waits for
    // nothing, and each flush of a batch finds the others' data written too.
    ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
    // fd_ becomes -1 before close, so a failing close is never repeated by this object or its
    // destructor.
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) ThrowSystemError("cannot write " + what_);
}

void TempFile::Sync() {
    // After Close the file is reopened read-only only to flush it, and that descriptor is closed
    // again; the object's own stays open.
    int fd = fd_ >= 0 ? fd_ : ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) ThrowSystemError("cannot write " + what_);
    const int result = ::fsync(fd);
    const int error = errno;
    if (fd != fd_) ::close(fd);
    if (result != 0) ThrowSystemError("cannot write " + what_, error);
}

void TempFile::RenameOver() {
    Close();
    // rename replaces the target in a single step; on failure committed_ stays false and the
    // destructor removes the temporary name.
    if (::rename(path_.c_str(), target_.c_str()) != 0) ThrowSystemError("cannot replace the file");
    committed_ = true;
}

bool TempFile::LinkAs(const std::string& path) {
    // A hard link copies no bytes; an existing name gives false instead of being replaced, and any
    // other error throws.
    if (::link(path_.c_str(), path.c_str()) == 0) return true;
    if (errno == EEXIST) return false;
    ThrowSystemError("cannot make a backup copy " + path);
}
