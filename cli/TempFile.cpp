#include "TempFile.h"

#include "FileError.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A rename is durable only once the folder itself is on disk.
void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

TempFile::TempFile(const std::string& target) : target_(target) {
    const std::string folder = FolderOf(target);
    const std::string name = target.substr(target.rfind('/') + 1);
    path_ = folder + "/." + name + ".quolmar-XXXXXX";
    fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
    if (fd_ < 0) ThrowSystemError("cannot create a temporary file in " + folder);
}

TempFile::~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(path_.c_str());
}

void TempFile::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ThrowSystemError("cannot write the new text");
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

void TempFile::CopyFrom(int fd, off_t length) {
    std::string buffer(std::min<off_t>(length, 1 << 18), '\0');
    for (off_t at = 0; at < length;) {
        ssize_t n = ::pread(fd, buffer.data(), std::min<size_t>(buffer.size(), static_cast<size_t>(length - at)), at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ThrowSystemError("read error");
        if (n == 0) throw FileError {"the file shrank while it was read"};
        Write(std::string_view(buffer.data(), static_cast<size_t>(n)));
        at += n;
    }
}

void TempFile::Commit(const struct stat& like) {
    // Owner first: changing it may clear the set-id bits the mode then restores.
    // Only root may give a file away; anyone else keeps the file as their own.
    if (::fchown(fd_, like.st_uid, like.st_gid) != 0 && errno != EPERM) ThrowSystemError("cannot set the owner of " + path_);
    if (::fchmod(fd_, like.st_mode & 07777) != 0) ThrowSystemError("cannot set the mode of " + path_);
    if (::fsync(fd_) != 0) ThrowSystemError("cannot write the new text");
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) ThrowSystemError("cannot write the new text");
    if (::rename(path_.c_str(), target_.c_str()) != 0) ThrowSystemError("cannot replace the file");
    committed_ = true;
    SyncFolder(FolderOf(target_));
}
