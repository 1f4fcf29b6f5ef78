#pragma once
// The new content of a file, written beside it under a hidden temporary name
// ".<name>.quolmar-<pid>-XXXXXX" and renamed over it only when complete and on
// disk: a crash or kill at any moment leaves the old content or the new one, never
// a part. Removed unless committed; on SIGINT, SIGTERM, SIGHUP too (Interrupt),
// and after SIGKILL by the next run that makes a temporary file in that folder.
#include "Manifest.h"
#include "sys/File.h"

#include <string>
#include <string_view>

class TempFile {
public:
    // In the folder of target. `what` names the content in messages ("cannot
    // write the new text: ..."). Raises FileError.
    explicit TempFile(const std::string& target, std::string what = "the new text");
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    void Write(std::string_view bytes);
    // From now on every byte written counts in Hash (see Manifest.h); call before the first.
    void HashWrites() { hashing_ = true; }
    uint64_t Hash() const { return hash_; }
    // Copies `length` bytes from the start of another file. Raises FileError.
    void CopyFrom(const sys::File& from, uint64_t length);
    // Copies another file from its start to its end. Raises FileError.
    void CopyAll(const sys::File& from);
    // Gives the file the owner, group, mode and extended attributes (ACLs too) of
    // the open file `original`, described by `like`; refuses (FileError) rather
    // than give the new file another owner or group.
    void TakeAttributesOf(const sys::File& original, const sys::FileInfo& like);
    // Done writing: the file is closed (the bytes need not be on disk yet).
    // Raises FileError.
    void Close();
    // Flushes the bytes to disk, open or closed. Raises FileError.
    void Sync();
    // Renames the closed file over the target; the folder is not flushed. Raises FileError.
    void RenameOver();
    // Links the complete file under `path` too, which must not exist yet; false when
    // it does. The temporary name itself goes when this object does. Raises FileError.
    bool LinkAs(const std::string& path);

    sys::File& File() { return file_; }
    const std::string& Path() const { return path_; }
    uint64_t Device() const { return id_.device; }
    sys::FileId Id() const { return id_; }

private:
    std::string target_;
    std::string path_;
    std::string what_;
    sys::File file_;
    sys::FileId id_;
    bool committed_ = false;
    bool hashing_ = false;
    uint64_t hash_;
};

// The folder part of a path ("." when it has none).
std::string FolderOf(const std::string& path);
// A rename or link is durable only once the folder itself is on disk. Raises FileError.
void SyncFolder(const std::string& folder);
