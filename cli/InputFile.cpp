#include "InputFile.h"

#include "FileError.h"

#include <fcntl.h>
#include <unistd.h>

InputFile::InputFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (fd_ < 0) ThrowSystemError("");
    if (::fstat(fd_, &info_) != 0) {
        int error = errno;
        ::close(fd_);
        ThrowSystemError("", error);
    }
    if (S_ISDIR(info_.st_mode)) {
        ::close(fd_);
        ThrowSystemError("", EISDIR);
    }
}

InputFile::~InputFile() { ::close(fd_); }
