/*
 * Tells whether a path, or "-" for standard input, names the regular file that standard output
 * writes to, by comparing device and inode.
 */
#include "SameFile.h"

#include <sys/stat.h>
#include <unistd.h>

bool IsStandardOutput(const std::string& path) {
    static const struct stat out = [] {
        struct stat info {};
        if (::fstat(STDOUT_FILENO, &info) != 0) info.st_mode = 0;
        return info;
    }();
    if (!S_ISREG(out.st_mode)) return false;
    struct stat in {};
    off_t position = 0;
    if (path == "-") {
        if (::fstat(STDIN_FILENO, &in) != 0) return false;
        position = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
        if (position < 0) position = 0;
    } else if (::stat(path.c_str(), &in) != 0) {
        return false;
    }
    // For standard input only what is still unread counts: read to or past its end, it is not
    // taken as the output.
    return S_ISREG(in.st_mode) && in.st_dev == out.st_dev && in.st_ino == out.st_ino && position < in.st_size;
}
