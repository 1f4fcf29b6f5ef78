#pragma once
// The operating system's files, behind one seam: nothing above platform/sys/
// includes a system header. Calls report failure the way the system does (false,
// an empty File, -1) with the reason left in LastError(), so callers decide what a
// failure means; an interrupted call (EINTR) is retried here and nowhere else.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sys {

// The reason of the last failed call on this thread, as an errno value.
int LastError();
void SetLastError(int error);
// The system's words for an error ("No such file or directory").
std::string ErrorText(int error);

enum class FileType : uint8_t { Regular, Folder, Link, Fifo, Device, Socket, Other };

struct FileTime {
    int64_t seconds = 0;
    int64_t nanoseconds = 0;
    bool operator==(const FileTime&) const = default;
};

// Which file a name or handle is: the same pair is the same file.
struct FileId {
    uint64_t device = 0;
    uint64_t index = 0;
    bool operator==(const FileId&) const = default;
    auto operator<=>(const FileId&) const = default;
};

struct FileInfo {
    FileType type = FileType::Other;
    uint64_t size = 0;
    uint32_t mode = 0; // permission bits with set-id and sticky (07777)
    uint32_t owner = 0, group = 0;
    uint64_t links = 1;
    FileId id;
    FileTime accessed, modified, changed;

    bool IsRegular() const { return type == FileType::Regular; }
    bool IsFolder() const { return type == FileType::Folder; }
    // No write permission bit for anyone: read-only for everyone, root included.
    bool ReadOnly() const { return (mode & 0222) == 0; }
};

// How a file is opened; combine with |.
enum OpenFlags : unsigned {
    kRead = 1,
    kWrite = 2,
    kReadWrite = kRead | kWrite,
    kCreate = 4,
    kExclusive = 8,    // with kCreate: fail when the name exists
    kTruncate = 16,
    kNoFollow = 32,    // a symbolic link as the last component fails
    kNonBlocking = 64, // opening a FIFO or a device does not wait
    kFolder = 128,     // a folder, for SyncFolder and the like
    kAppend = 256,     // every write goes to the end, in one piece among other writers'
};

// One open file, closed when it goes. Move-only.
class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept : handle_(other.handle_), owned_(other.owned_) { other.handle_ = -1; }
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Not open on failure (LastError says why).
    static File Open(const std::string& path, unsigned flags, unsigned mode = 0666);
    // Standard input, output or error (0, 1, 2): used, never closed.
    static File Standard(int which);

    bool IsOpen() const { return handle_ >= 0; }
    explicit operator bool() const { return IsOpen(); }

    // Bytes read, 0 at the end, -1 on failure.
    int64_t Read(void* to, size_t size);
    // At `offset`; the file position stays where it was.
    int64_t ReadAt(void* to, size_t size, uint64_t offset) const;
    // Every byte or false; a write that makes no progress counts as a full disk.
    bool WriteAll(std::string_view bytes);
    bool WriteAllAt(std::string_view bytes, uint64_t offset) const;

    bool Info(FileInfo& info) const;
    bool Rewind();
    // The position of a file read through Read (0 where it has none).
    uint64_t Position() const;
    bool Truncate(uint64_t size);
    // Reserves the disk blocks for the first `size` bytes without changing the
    // file's size, so that writing them cannot run out of room. False with
    // EOPNOTSUPP where the file system cannot reserve.
    bool Reserve(uint64_t size);
    // The bytes still free on the file's file system for this process.
    bool FreeSpace(uint64_t& bytes) const;
    bool Sync();
    // Starts writing the file's bytes to disk without waiting for them.
    void StartWriteBack();
    // Turns non-blocking off again (a device opened with kNonBlocking).
    bool SetBlocking();
    bool SetMode(uint32_t mode);
    bool SetOwner(uint32_t owner, uint32_t group);
    bool SetTimes(FileTime accessed, FileTime modified);
    // Copies the extended attributes (ACLs among them) of `from`; true where the
    // file system has none.
    bool CopyAttributesFrom(const File& from);
    // Makes a pipe hold more bytes (fewer wake-ups for its reader); no-op elsewhere.
    void GrowPipe();
    bool IsTerminal() const;
    // Closes now, reporting what close reports (a delayed write error).
    bool Close();

    // The descriptor, or the HANDLE on Windows.
    intptr_t Native() const { return handle_; }

    // Takes over a native handle (a descriptor, or a HANDLE on Windows).
    explicit File(intptr_t handle, bool owned = true) : handle_(handle), owned_(owned) {}

private:
    intptr_t handle_ = -1;
    bool owned_ = true;
};

// A file of no name in the temporary folder (TMPDIR, else /tmp): nothing is left
// behind whatever ends the process. Falls back on a named file removed at once
// wherever the system cannot make unnamed ones. Not open on failure.
File UnnamedTemporary();
// For tests: UnnamedTemporary behaves as on a file system without unnamed files.
void ForgoUnnamedFilesForTesting(bool forgo);
// For tests: the next Open that may create `path` (the same bytes) fails with
// `error`, an errno value, as when the process has no descriptor left; once.
void FailCreatingForTesting(const std::string& path, int error);
namespace detail {
// Whether this Open of `path` is the one to fail (LastError then says why).
bool CreateFails(const std::string& path);
} // namespace detail
// The temporary folder UnnamedTemporary uses.
std::string TemporaryFolder();
// Creates a new file from a pattern ending in "XXXXXX", which is changed in place
// to the name made. Not open on failure.
File CreateUnique(std::string& pattern);

} // namespace sys
