// The file seam on POSIX systems.
#include "File.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace sys {

namespace {

// Maps the file-type bits of a stat mode to a FileType. Character and block devices both become
// Device, and a type that none of these macros match becomes Other.
FileType TypeOf(mode_t mode) {
    if (S_ISREG(mode)) return FileType::Regular;
    if (S_ISDIR(mode)) return FileType::Folder;
    if (S_ISLNK(mode)) return FileType::Link;
    if (S_ISFIFO(mode)) return FileType::Fifo;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return FileType::Device;
    if (S_ISSOCK(mode)) return FileType::Socket;
    return FileType::Other;
}

// Retries what a signal interrupted: the one place that does.
template <class Call>
auto Retry(Call call) {
    // A negative result with errno EINTR means a signal came before the call did anything, so the
    // same call is made again. Any other result, success or failure, is returned with errno as the
    // call left it.
    for (;;) {
        auto result = call();
        if (result >= 0 || errno != EINTR) return result;
    }
}

} // namespace

int LastError() { return errno; }
void SetLastError(int error) { errno = error; }
std::string ErrorText(int error) { return std::strerror(error); }

// Shared with FileSystem.cpp.
void FillInfo(const struct stat& st, FileInfo& info) {
    info.type = TypeOf(st.st_mode);
    // A negative st_size has no unsigned form, so it reads as 0.
    info.size = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
    // Keeps the permission, set-id and sticky bits; the type bits above 07777 are already in
    // info.type.
    info.mode = static_cast<uint32_t>(st.st_mode & 07777);
    info.owner = st.st_uid;
    info.group = st.st_gid;
    info.links = st.st_nlink;
    info.id = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    info.accessed = {st.st_atim.tv_sec, st.st_atim.tv_nsec};
    info.modified = {st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
    info.changed = {st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
}

File::~File() {
    // A handle from Standard, or one taken over with owned false, is left open; -1 means nothing
    // is held.
    if (handle_ >= 0 && owned_) ::close(handle_);
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        // The handle held before is closed before the other's is taken over, so assigning over an
        // open File does not leak it. The self check keeps x = std::move(x) from closing the
        // handle it keeps.
        if (handle_ >= 0 && owned_) ::close(handle_);
        handle_ = other.handle_;
        owned_ = other.owned_;
        other.handle_ = -1;
    }
    return *this;
}

File File::Open(const std::string& path, unsigned flags, unsigned mode) {
    // The hook runs before open, so an armed failure leaves the file system untouched, with
    // LastError holding the given error. Only opens with kCreate use it up.
    if ((flags & kCreate) && detail::CreateFails(path)) return File();
    // O_CLOEXEC keeps the descriptor out of programs started later (RunProgram, RestartProgram).
    // O_NOCTTY keeps a terminal opened here from becoming the controlling one.
    int how = O_CLOEXEC | O_NOCTTY;
    // Both access bits give O_RDWR and kWrite alone gives O_WRONLY. kRead alone or no access bit
    // at all gives O_RDONLY, which is what kRead | kFolder in SyncFolder relies on.
    if ((flags & kReadWrite) == kReadWrite) how |= O_RDWR;
    else if (flags & kWrite) how |= O_WRONLY;
    else how |= O_RDONLY;
    if (flags & kCreate) how |= O_CREAT;
    if (flags & kExclusive) how |= O_EXCL;
    if (flags & kTruncate) how |= O_TRUNC;
    if (flags & kNoFollow) how |= O_NOFOLLOW;
    if (flags & kNonBlocking) how |= O_NONBLOCK;
    if (flags & kFolder) how |= O_DIRECTORY;
    if (flags & kAppend) how |= O_APPEND;
    // A failed open gives -1, which makes a File that is not open, with open's errno kept for
    // LastError.
    return File(Retry([&] { return ::open(path.c_str(), how, static_cast<mode_t>(mode)); }));
}

// With owned false, neither the destructor nor Close closes descriptors 0 to 2.
File File::Standard(int which) { return File(which, false); }

int64_t File::Read(void* to, size_t size) {
    return Retry([&] { return ::read(handle_, to, size); });
}

int64_t File::ReadAt(void* to, size_t size, uint64_t offset) const {
    // pread takes the offset itself, so the descriptor's position is not moved and the method can
    // be const.
    return Retry([&] { return ::pread(handle_, to, size, static_cast<off_t>(offset)); });
}

bool File::WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
        // write may take fewer bytes than asked (a pipe, a signal after some bytes), so the loop
        // sends the rest: 10000 bytes taken as 8192 leave 1808 for the next round.
        const ssize_t n = Retry([&] { return ::write(handle_, bytes.data(), bytes.size()); });
        if (n < 0) return false;
        // A write that takes nothing would repeat forever, so it is reported as ENOSPC.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool File::WriteAllAt(std::string_view bytes, uint64_t offset) const {
    while (!bytes.empty()) {
        const ssize_t n = Retry([&] { return ::pwrite(handle_, bytes.data(), bytes.size(), static_cast<off_t>(offset)); });
        if (n < 0) return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
        // Advances past what was written, so the next pwrite continues where this one stopped.
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

bool File::Info(FileInfo& info) const {
    struct stat st {};
    if (::fstat(handle_, &st) != 0) return false;
    FillInfo(st, info);
    return true;
}

// lseek returns the new position, so success is a result of exactly 0.
bool File::Rewind() { return ::lseek(handle_, 0, SEEK_SET) == 0; }

uint64_t File::Position() const {
    const off_t at = ::lseek(handle_, 0, SEEK_CUR);
    // lseek's -1 on something with no position (a pipe) becomes 0.
    return at > 0 ? static_cast<uint64_t>(at) : 0;
}

bool File::Truncate(uint64_t size) {
    return Retry([&] { return ::ftruncate(handle_, static_cast<off_t>(size)); }) == 0;
}

bool File::Reserve(uint64_t size) {
    // FALLOC_FL_KEEP_SIZE allocates blocks for bytes 0 to size without changing st_size.
    return Retry([&] { return ::fallocate(handle_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)); }) == 0;
}

bool File::FreeSpace(uint64_t& bytes) const {
    struct statvfs fs {};
    if (::fstatvfs(handle_, &fs) != 0) return false;
    // f_bavail counts blocks free to unprivileged processes, in units of f_frsize: 1000000 blocks
    // of 4096 bytes give 4096000000.
    bytes = static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
    return true;
}

bool File::Sync() { return Retry([&] { return ::fsync(handle_); }) == 0; }

void File::StartWriteBack() {
#if defined(SYNC_FILE_RANGE_WRITE)
    ::sync_file_range(handle_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

bool File::SetBlocking() {
    const int flags = ::fcntl(handle_, F_GETFL);
    // The current flags are read first so that only O_NONBLOCK is cleared and O_APPEND and the
    // rest stay.
    return flags >= 0 && ::fcntl(handle_, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

bool File::SetMode(uint32_t mode) { return ::fchmod(handle_, static_cast<mode_t>(mode & 07777)) == 0; }

bool File::SetOwner(uint32_t owner, uint32_t group) { return ::fchown(handle_, owner, group) == 0; }

bool File::SetTimes(FileTime accessed, FileTime modified) {
    // futimens takes the access time first, then the modification time.
    const struct timespec times[2] = {{accessed.seconds, accessed.nanoseconds}, {modified.seconds, modified.nanoseconds}};
    return ::futimens(handle_, times) == 0;
}

bool File::CopyAttributesFrom(const File& from) {
    // One call for the usual few names (most files have none); a longer list is
    // asked for its size first.
    std::vector<char> names(1024);
    // flistxattr fills the buffer with NUL-terminated names back to back and returns their total
    // length; ERANGE means 1024 bytes were too few.
    ssize_t size = ::flistxattr(from.handle_, names.data(), names.size());
    if (size < 0 && errno == ERANGE) {
        size = ::flistxattr(from.handle_, nullptr, 0);
        if (size >= 0) {
            names.resize(static_cast<size_t>(size));
            size = ::flistxattr(from.handle_, names.data(), names.size());
            if (size < 0) return false;
        }
    }
    if (size < 0) return errno == ENOTSUP || errno == ENOSYS;
    std::vector<char> value;
    // Steps from one name to the next until `size` bytes are used.
    for (const char* name = names.data(); name < names.data() + size; name += std::strlen(name) + 1) {
        // The value's length is asked first, then the value is read into a buffer of that size.
        ssize_t length = ::fgetxattr(from.handle_, name, nullptr, 0);
        if (length >= 0) {
            value.resize(static_cast<size_t>(length));
            length = ::fgetxattr(from.handle_, name, value.data(), value.size());
        }
        // The first attribute that cannot be read or set stops the copy with false; those before
        // it stay set.
        if (length < 0 || ::fsetxattr(handle_, name, value.data(), static_cast<size_t>(length), 0) != 0) return false;
    }
    return true;
}

void File::GrowPipe() {
#if defined(F_SETPIPE_SZ)
    struct stat st {};
    // Only a FIFO is grown, to 1 MiB (1 << 20). A refusal, such as a limit lower than that, is
    // ignored.
    if (::fstat(handle_, &st) == 0 && S_ISFIFO(st.st_mode)) ::fcntl(handle_, F_SETPIPE_SZ, 1 << 20);
#endif
}

bool File::IsTerminal() const { return ::isatty(handle_) == 1; }

bool File::Close() {
    if (handle_ < 0) return true;
    const int handle = handle_;
    // Cleared before close so that the destructor never closes it again, even when close fails.
    handle_ = -1;
    return !owned_ || ::close(handle) == 0;
}

std::string TemporaryFolder() {
    const char* dir = std::getenv("TMPDIR");
    // An unset or empty TMPDIR gives /tmp.
    return dir && *dir ? dir : "/tmp";
}

namespace {
bool forgoUnnamed = false;
}

void ForgoUnnamedFilesForTesting(bool forgo) { forgoUnnamed = forgo; }

File UnnamedTemporary() {
    const std::string dir = TemporaryFolder();
#if defined(O_TMPFILE)
    // O_TMPFILE opens a file with no name in dir, gone at its last close. forgoUnnamed skips it so
    // that tests reach the fallback.
    const int fd = forgoUnnamed ? -1 : Retry([&] { return ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); });
    if (fd >= 0) return File(fd);
#endif
    // Whatever kept the file system from an unnamed file, a named one removed at
    // once does the same; its own failure is the one reported.
    std::string pattern = dir + "/.quolmar-XXXXXX";
    File file = CreateUnique(pattern);
    // The name goes at once while the descriptor stays open, so the data lasts until the file is
    // closed.
    if (file) ::unlink(pattern.c_str());
    return file;
}

File CreateUnique(std::string& pattern) {
    // mkostemp replaces the trailing XXXXXX inside the string's own buffer, so `pattern` holds the
    // name made afterwards.
    return File(Retry([&] { return ::mkostemp(pattern.data(), O_CLOEXEC); }));
}

} // namespace sys
