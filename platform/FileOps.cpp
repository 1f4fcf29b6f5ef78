#include "FileOps.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

bool CreateDir(const AnsiString& path) { return ::mkdir(path.c_str(), 0777) == 0; }

bool FileExists(const AnsiString& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool DeleteFile(const AnsiString& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
    if (S_ISREG(info.st_mode) && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        errno = EACCES;
        return false;
    }
    return ::unlink(path.c_str()) == 0;
}

namespace {

bool CopyBytes(int in, int out) {
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            done += w;
        }
    }
}

} // namespace

bool CopyFileA(const AnsiString& existingPath, const AnsiString& newPath, bool failIfExists) {
    // Without waiting: a FIFO would block in open until a writer came.
    int in = ::open(existingPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (in < 0) return false;
    struct stat info {};
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(in);
        return false;
    }
    if (const int flags = ::fcntl(in, F_GETFL); flags >= 0) ::fcntl(in, F_SETFL, flags & ~O_NONBLOCK);
    if (failIfExists && ::access(newPath.c_str(), F_OK) == 0) {
        ::close(in);
        errno = EEXIST;
        return false;
    }
    // Copy into a temporary name beside the target, then rename: an existing file
    // at the target is only replaced by a complete copy.
    AnsiString temp = newPath + ".part-" + std::to_string(::getpid());
    int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = CopyBytes(in, out);
    ::close(in);
    if (ok) {
        ::fchmod(out, info.st_mode & 07777);
        struct timespec times[2] = {info.st_atim, info.st_mtim};
        ::futimens(out, times);
    }
    if (::close(out) != 0) ok = false;
    if (ok && failIfExists) ok = ::link(temp.c_str(), newPath.c_str()) == 0;
    else if (ok) ok = ::rename(temp.c_str(), newPath.c_str()) == 0;
    if (!ok || failIfExists) ::unlink(temp.c_str());
    return ok;
}
