#pragma once
// An open source file, closed on every way out. Raises FileError when it cannot be
// opened or is a folder.
#include "sys/File.h"

#include <string>

class InputFile {
public:
    // With regularOnly anything but a regular file is refused before a byte is read.
    explicit InputFile(const std::string& path, bool regularOnly = false);

    sys::File& File() { return file_; }
    const sys::File& File() const { return file_; }
    const sys::FileInfo& Info() const { return info_; }

private:
    sys::File file_;
    sys::FileInfo info_;
};
