#pragma once
// An open source file, closed on every way out. Raises FileError when it cannot be
// opened or is a folder.
#include <string>
#include <sys/stat.h>

class InputFile {
public:
    // With regularOnly anything but a regular file is refused before a byte is read.
    explicit InputFile(const std::string& path, bool regularOnly = false);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    int Fd() const { return fd_; }
    const struct stat& Info() const { return info_; }

private:
    int fd_ = -1;
    struct stat info_ {};
};
