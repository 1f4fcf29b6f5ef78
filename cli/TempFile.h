#pragma once
// The new content of a file, written beside it under a hidden temporary name
// ".<name>.quolmar-<pid>-XXXXXX" and renamed over it only when complete and on
// disk: a crash or kill at any moment leaves the old content or the new one, never
// a part. Removed unless committed; on SIGINT, SIGTERM, SIGHUP too (Interrupt),
// and after SIGKILL by the next run that makes a temporary file in that folder.
#include <string>
#include <string_view>
#include <sys/stat.h>

class TempFile {
public:
    // In the folder of target. `what` names the content in messages ("cannot
    // write the new text: ..."). Raises FileError.
    explicit TempFile(const std::string& target, std::string what = "the new text");
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    void Write(std::string_view bytes);
    // Copies `length` bytes from the start of another file. Raises FileError.
    void CopyFrom(int fd, off_t length);
    // Copies another file from its start to its end. Raises FileError.
    void CopyAll(int fd);
    // Gives the file the owner, group, mode and extended attributes (ACLs too) of
    // the open file `original`, described by `like`; refuses (FileError) rather
    // than give the new file another owner or group.
    void Dress(int original, const struct stat& like);
    // Done writing: the descriptor is closed (the bytes need not be on disk yet).
    // Raises FileError.
    void Close();
    // Flushes the bytes to disk, open or closed. Raises FileError.
    void Sync();
    // Renames the closed file over the target; the folder is not flushed. Raises FileError.
    void RenameOver();
    // Links the complete file under `path` too, which must not exist yet; false when
    // it does. The temporary name itself goes when this object does. Raises FileError.
    bool LinkAs(const std::string& path);

    int Fd() const { return fd_; }
    const std::string& Path() const { return path_; }
    const std::string& Target() const { return target_; }
    dev_t Device() const { return device_; }

private:
    std::string target_;
    std::string path_;
    std::string what_;
    int fd_ = -1;
    dev_t device_ = 0;
    bool committed_ = false;
};

// The folder part of a path ("." when it has none).
std::string FolderOf(const std::string& path);
// A rename or link is durable only once the folder itself is on disk. Raises FileError.
void SyncFolder(const std::string& folder);
