#pragma once
// The new content of a file, written beside it under a hidden temporary name and
// renamed over it only when complete and on disk: a crash or kill at any moment
// leaves the old content or the new one, never a part. Removed unless committed.
#include <string>
#include <string_view>
#include <sys/stat.h>

class TempFile {
public:
    // In the folder of target. Raises FileError.
    explicit TempFile(const std::string& target);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    void Write(std::string_view bytes);
    // Copies `length` bytes from the start of another file. Raises FileError.
    void CopyFrom(int fd, off_t length);
    // Gives the file the owner and mode of `like`, flushes it to disk and renames it
    // over the target. Raises FileError.
    void Commit(const struct stat& like);

private:
    std::string target_;
    std::string path_;
    int fd_ = -1;
    bool committed_ = false;
};
