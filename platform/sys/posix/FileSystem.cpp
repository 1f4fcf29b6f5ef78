// Names in folders on POSIX systems.
#include "FileSystem.h"
#include "Path.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

void FillInfo(const struct stat& st, FileInfo& info); // File.cpp

bool Info(const std::string& path, FileInfo& info, bool follow) {
    struct stat st {};
    // stat follows a final symbolic link; lstat describes the link itself.
    if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return false;
    FillInfo(st, info);
    return true;
}

// F_OK asks only whether the name resolves, so a dangling symbolic link counts as missing.
bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// AT_EACCESS checks with the effective ids instead of the real ones.
bool CanWrite(const std::string& path) { return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0; }

std::optional<std::string> RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) return std::nullopt;
    return std::string(resolved);
}

std::optional<std::string> LinkTarget(const std::string& path) {
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    // readlink adds no NUL and truncates silently, so a result that fills the whole buffer may be
    // cut short and is refused.
    if (n < 0 || static_cast<size_t>(n) == sizeof target) return std::nullopt;
    return std::string(target, static_cast<size_t>(n));
}

bool Rename(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

bool HardLink(const std::string& existing, const std::string& newName) {
    return ::link(existing.c_str(), newName.c_str()) == 0;
}

bool Remove(const std::string& path) { return ::unlink(path.c_str()) == 0; }

// The mode 0777 is reduced by the process umask.
bool MakeFolder(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

bool SyncFolder(const std::string& folder) {
    File dir = File::Open(folder, kRead | kFolder);
    if (!dir) return false;
    // A file system that cannot sync folders (EINVAL) has nothing to flush.
    return dir.Sync() || errno == EINVAL;
}

bool SyncFileSystem(const std::string& folder) {
    File dir = File::Open(folder, kRead | kFolder);
    // syncfs flushes the whole file system that holds the folder's descriptor.
    return dir && ::syncfs(dir.Native()) == 0;
}

bool ListFolder(const std::string& folder, const std::function<void(const FolderEntry&)>& each) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return false;
    // readdir returns null both at the end and on an error; either way the loop ends and the
    // listing returns true.
    while (dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        FileType type;
        switch (entry->d_type) {
        case DT_REG: type = FileType::Regular; break;
        case DT_DIR: type = FileType::Folder; break;
        case DT_LNK: type = FileType::Link; break;
        case DT_FIFO: type = FileType::Fifo; break;
        case DT_CHR:
        case DT_BLK: type = FileType::Device; break;
        case DT_SOCK: type = FileType::Socket; break;
        default: {
            // The file system does not say: ask the entry itself, not what it points to.
            struct stat st {};
            if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue; // gone meanwhile
            FileInfo info;
            FillInfo(st, info);
            type = info.type;
        }
        }
        // `name` points into readdir's buffer and lasts only until the next entry, so `each` must
        // copy it to keep it.
        each({name, type});
    }
    ::closedir(dir);
    return true;
}

std::string CurrentFolder() {
    char path[PATH_MAX];
    // A path longer than PATH_MAX, or a current folder that was removed, makes getcwd fail and
    // gives an empty string.
    return ::getcwd(path, sizeof path) ? std::string(path) : std::string();
}

// The shell has expanded wildcards, and '\\' is a character of a name here.
std::string PathFromUser(std::string path) { return path; }
void ExpandWildcards(std::vector<std::string>&) {}

} // namespace sys
