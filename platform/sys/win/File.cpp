// The file seam on Windows: handles opened with every share mode, so that a file
// can be renamed over or removed while it is read, as on POSIX systems.
#include "File.h"

#include "Native.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <cwchar>

namespace sys {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// 100 ns steps from 1601 to 1970.
constexpr int64_t kEpochSteps = 116444736000000000LL;

FileTime TimeOf(const FILETIME& time) {
    const int64_t steps =
        static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime) - kEpochSteps;
    int64_t seconds = steps / 10000000, rest = steps % 10000000;
    if (rest < 0) {
        rest += 10000000;
        --seconds;
    }
    return {seconds, rest * 100};
}

FILETIME FileTimeOf(FileTime time) {
    const uint64_t steps = static_cast<uint64_t>(time.seconds * 10000000 + time.nanoseconds / 100 + kEpochSteps);
    return {static_cast<DWORD>(steps), static_cast<DWORD>(steps >> 32)};
}

bool IsLinkTag(DWORD tag) { return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT; }

// Moves the file pointer and gives where it was.
bool Seek(HANDLE handle, int64_t to, DWORD from, uint64_t* was = nullptr) {
    LARGE_INTEGER distance, now;
    distance.QuadPart = to;
    if (!SetFilePointerEx(handle, distance, &now, from)) {
        FailWithSystemError();
        return false;
    }
    if (was) *was = static_cast<uint64_t>(now.QuadPart);
    return true;
}

// ReadFile and WriteFile at an offset move the pointer of a synchronous handle:
// it is put back, so that ReadAt and WriteAllAt leave the position as it was.
class KeepPosition {
public:
    explicit KeepPosition(HANDLE handle) : handle_(handle) { kept_ = Seek(handle, 0, FILE_CURRENT, &at_); }
    ~KeepPosition() {
        if (kept_) Seek(handle_, static_cast<int64_t>(at_), FILE_BEGIN);
    }

private:
    HANDLE handle_;
    uint64_t at_ = 0;
    bool kept_ = false;
};

OVERLAPPED At(uint64_t offset) {
    OVERLAPPED at {};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}

constexpr DWORD kChunk = 1u << 30; // one ReadFile or WriteFile moves at most a DWORD

} // namespace

int LastError() { return errno; }
void SetLastError(int error) { errno = error; }

std::string ErrorText(int error) {
    // The C library of Windows knows the classic numbers only.
    switch (error) {
    case ELOOP: return "Too many levels of symbolic links";
    case EOPNOTSUPP: return "Operation not supported";
    case ENOTEMPTY: return "Directory not empty";
    case ENAMETOOLONG: return "File name too long";
    default: return std::strerror(error);
    }
}

// A handle opened without FILE_READ_ATTRIBUTES (standard output redirected by a
// shell, opened for writing only) still answers these queries one by one.
bool AboutFromParts(HANDLE handle, BY_HANDLE_FILE_INFORMATION& about) {
    FILE_ID_INFO id {};
    FILE_STANDARD_INFO standard {};
    FILE_BASIC_INFO basic {};
    if (!GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id) ||
        !GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard))
        return false;
    const bool times = GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic);
    about = {};
    uint64_t index = 0;
    std::memcpy(&index, id.FileId.Identifier, sizeof index); // the low half: the 64-bit index of NTFS
    about.dwVolumeSerialNumber = static_cast<DWORD>(id.VolumeSerialNumber);
    about.nFileIndexLow = static_cast<DWORD>(index);
    about.nFileIndexHigh = static_cast<DWORD>(index >> 32);
    about.nFileSizeLow = static_cast<DWORD>(standard.EndOfFile.QuadPart);
    about.nFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(standard.EndOfFile.QuadPart) >> 32);
    about.nNumberOfLinks = standard.NumberOfLinks;
    about.dwFileAttributes = times ? basic.FileAttributes : (standard.Directory ? FILE_ATTRIBUTE_DIRECTORY : 0);
    auto time = [](LARGE_INTEGER at) {
        return FILETIME {static_cast<DWORD>(at.QuadPart), static_cast<DWORD>(static_cast<uint64_t>(at.QuadPart) >> 32)};
    };
    if (times) {
        about.ftLastAccessTime = time(basic.LastAccessTime);
        about.ftLastWriteTime = time(basic.LastWriteTime);
        about.ftCreationTime = time(basic.CreationTime);
    }
    return true;
}

// Shared with FileSystem.cpp: what a handle is, from the handle alone.
bool InfoOfHandle(HANDLE handle, FileInfo& info, bool asLink) {
    info = FileInfo();
    switch (GetFileType(handle)) {
    case FILE_TYPE_CHAR: info.type = FileType::Device; info.mode = 0666; return true;
    case FILE_TYPE_PIPE: info.type = FileType::Fifo; info.mode = 0600; return true;
    case FILE_TYPE_DISK: break;
    default:
        if (GetLastError() != NO_ERROR) {
            FailWithSystemError();
            return false;
        }
        info.type = FileType::Other;
        return true;
    }
    BY_HANDLE_FILE_INFORMATION about;
    if (!GetFileInformationByHandle(handle, &about) && !AboutFromParts(handle, about)) {
        FailWithSystemError();
        return false;
    }
    info.size = (static_cast<uint64_t>(about.nFileSizeHigh) << 32) | about.nFileSizeLow;
    info.links = about.nNumberOfLinks;
    info.id = {about.dwVolumeSerialNumber, (static_cast<uint64_t>(about.nFileIndexHigh) << 32) | about.nFileIndexLow};
    // The same query for every handle, however opened, so that ids compare.
    FILE_ID_INFO id {};
    if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
        uint64_t index = 0;
        std::memcpy(&index, id.FileId.Identifier, sizeof index);
        info.id = {id.VolumeSerialNumber, index};
    }
    info.accessed = TimeOf(about.ftLastAccessTime);
    info.modified = TimeOf(about.ftLastWriteTime);
    FILE_BASIC_INFO basic {};
    if (GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
        FILETIME change;
        change.dwLowDateTime = static_cast<DWORD>(basic.ChangeTime.QuadPart);
        change.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(basic.ChangeTime.QuadPart) >> 32);
        info.changed = TimeOf(change);
    } else {
        info.changed = info.modified;
    }
    const bool readOnly = about.dwFileAttributes & FILE_ATTRIBUTE_READONLY;
    if (about.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        info.type = FileType::Folder;
        info.mode = 0777;
        info.size = 0;
    } else {
        info.type = FileType::Regular;
        info.mode = readOnly ? 0444 : 0666;
    }
    if (asLink && (about.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        FILE_ATTRIBUTE_TAG_INFO tag {};
        if (GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) && IsLinkTag(tag.ReparseTag))
            info.type = FileType::Link;
    }
    return true;
}

// Shared with FileSystem.cpp: a handle for what a name is, folders included.
HANDLE OpenForInfo(const std::string& path, bool follow) {
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    return CreateFileW(NativePath(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
}

File::~File() {
    if (handle_ >= 0 && owned_) CloseHandle(AsHandle(handle_));
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (handle_ >= 0 && owned_) CloseHandle(AsHandle(handle_));
        handle_ = other.handle_;
        owned_ = other.owned_;
        other.handle_ = -1;
    }
    return *this;
}

File File::Open(const std::string& path, unsigned flags, unsigned mode) {
    if ((flags & kCreate) && detail::CreateFails(path)) return File();
    DWORD access = 0;
    if (flags & kRead) access |= GENERIC_READ;
    if (flags & kAppend) access |= FILE_APPEND_DATA | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE;
    else if (flags & kWrite) access |= GENERIC_WRITE;
    if (flags & kFolder) access = FILE_READ_ATTRIBUTES | SYNCHRONIZE;
    DWORD disposition = OPEN_EXISTING;
    if ((flags & kCreate) && (flags & kExclusive)) disposition = CREATE_NEW;
    else if ((flags & kCreate) && (flags & kTruncate)) disposition = CREATE_ALWAYS;
    else if (flags & kCreate) disposition = OPEN_ALWAYS;
    else if (flags & kTruncate) disposition = TRUNCATE_EXISTING;
    DWORD attributes = (flags & kCreate) && (mode & 0222) == 0 ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
    attributes |= FILE_FLAG_BACKUP_SEMANTICS; // so that a folder opens, to be told apart below
    if (flags & kNoFollow) attributes |= FILE_FLAG_OPEN_REPARSE_POINT;
    const std::wstring name = NativePath(path);
    HANDLE handle = CreateFileW(name.c_str(), access, kShareAll, nullptr, disposition, attributes, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        FailWithSystemError();
        return File();
    }
    File file(reinterpret_cast<intptr_t>(handle));
    FileInfo info;
    if (GetFileType(handle) != FILE_TYPE_DISK || !InfoOfHandle(handle, info, (flags & kNoFollow) != 0)) return file;
    // As on POSIX systems: a link is refused when it must not be followed, a folder
    // opens for reading only (what it is is then told by Info), and nothing else
    // opens as a folder.
    int refused = 0;
    if (info.type == FileType::Link) refused = ELOOP;
    else if (info.IsFolder() && (flags & (kWrite | kAppend | kTruncate))) refused = EISDIR;
    else if (!info.IsFolder() && (flags & kFolder)) refused = ENOTDIR;
    if (refused) {
        file = File();
        errno = refused;
    }
    return file;
}

File File::Standard(int which) {
    static const DWORD kWhich[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    HANDLE handle = which >= 0 && which <= 2 ? GetStdHandle(kWhich[which]) : nullptr;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return File(-1, false);
    return File(reinterpret_cast<intptr_t>(handle), false);
}

int64_t File::Read(void* to, size_t size) {
    DWORD got = 0;
    if (!ReadFile(AsHandle(handle_), to, static_cast<DWORD>(size < kChunk ? size : kChunk), &got, nullptr)) {
        // The writer of a pipe closing it is the end of the input, as on POSIX systems.
        if (GetLastError() == ERROR_BROKEN_PIPE || GetLastError() == ERROR_HANDLE_EOF) return 0;
        const DWORD error = GetLastError();
        FileInfo info;
        errno = InfoOfHandle(AsHandle(handle_), info, false) && info.IsFolder() ? EISDIR : ErrnoOf(error);
        return -1;
    }
    return got;
}

int64_t File::ReadAt(void* to, size_t size, uint64_t offset) const {
    KeepPosition keep(AsHandle(handle_));
    OVERLAPPED at = At(offset);
    DWORD got = 0;
    if (!ReadFile(AsHandle(handle_), to, static_cast<DWORD>(size < kChunk ? size : kChunk), &got, &at)) {
        if (GetLastError() == ERROR_HANDLE_EOF) return 0;
        FailWithSystemError();
        return -1;
    }
    return got;
}

namespace {

// Every byte, at the file position or from `offset` on; a write that makes no
// progress counts as a full disk.
bool WriteEvery(HANDLE handle, std::string_view bytes, const uint64_t* offset) {
    uint64_t from = offset ? *offset : 0;
    while (!bytes.empty()) {
        OVERLAPPED at = At(from);
        DWORD put = 0;
        if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size() < kChunk ? bytes.size() : kChunk), &put,
                       offset ? &at : nullptr)) {
            FailWithSystemError();
            return false;
        }
        if (put == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(put);
        from += put;
    }
    return true;
}

} // namespace

bool File::WriteAll(std::string_view bytes) { return WriteEvery(AsHandle(handle_), bytes, nullptr); }

bool File::WriteAllAt(std::string_view bytes, uint64_t offset) const {
    KeepPosition keep(AsHandle(handle_));
    return WriteEvery(AsHandle(handle_), bytes, &offset);
}

bool File::Info(FileInfo& info) const { return InfoOfHandle(AsHandle(handle_), info, false); }

bool File::Rewind() { return Seek(AsHandle(handle_), 0, FILE_BEGIN); }

uint64_t File::Position() const {
    uint64_t at = 0;
    return Seek(AsHandle(handle_), 0, FILE_CURRENT, &at) ? at : 0;
}

bool File::Truncate(uint64_t size) {
    FILE_END_OF_FILE_INFO end {};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    if (!SetFileInformationByHandle(AsHandle(handle_), FileEndOfFileInfo, &end, sizeof end)) {
        FailWithSystemError();
        return false;
    }
    return true;
}

bool File::Reserve(uint64_t size) {
    FILE_ALLOCATION_INFO room {};
    room.AllocationSize.QuadPart = static_cast<LONGLONG>(size);
    if (SetFileInformationByHandle(AsHandle(handle_), FileAllocationInfo, &room, sizeof room)) return true;
    const int error = FailWithSystemError();
    if (error != ENOSPC) errno = EOPNOTSUPP;
    return false;
}

bool File::FreeSpace(uint64_t& bytes) const {
    wchar_t path[32768];
    const DWORD n = GetFinalPathNameByHandleW(AsHandle(handle_), path, 32768, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0 || n >= 32768) {
        FailWithSystemError();
        return false;
    }
    // The folder the file is in: GetDiskFreeSpaceEx takes a folder.
    std::wstring folder(path, n);
    const size_t slash = folder.rfind(L'\\');
    if (slash != std::wstring::npos) folder.resize(slash + 1);
    ULARGE_INTEGER available;
    if (!GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) {
        FailWithSystemError();
        return false;
    }
    bytes = available.QuadPart;
    return true;
}

bool File::Sync() {
    if (FlushFileBuffers(AsHandle(handle_))) return true;
    // A handle open only for reading has nothing of its own to flush.
    if (GetLastError() == ERROR_ACCESS_DENIED || GetLastError() == ERROR_INVALID_HANDLE) return true;
    FailWithSystemError();
    return false;
}

void File::StartWriteBack() {}

bool File::SetBlocking() { return true; }

bool File::SetMode(uint32_t mode) {
    // Windows keeps one bit of it: read-only, when no one may write.
    FILE_BASIC_INFO basic {};
    if (!GetFileInformationByHandleEx(AsHandle(handle_), FileBasicInfo, &basic, sizeof basic)) {
        FailWithSystemError();
        return false;
    }
    DWORD attributes = basic.FileAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL);
    if ((mode & 0222) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
    else attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    if (attributes == basic.FileAttributes) return true;
    FILE_BASIC_INFO change {};
    change.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(AsHandle(handle_), FileBasicInfo, &change, sizeof change)) {
        FailWithSystemError();
        return false;
    }
    return true;
}

bool File::SetOwner(uint32_t, uint32_t) { return true; } // owners are not numbers here

bool File::SetTimes(FileTime accessed, FileTime modified) {
    const FILETIME access = FileTimeOf(accessed), write = FileTimeOf(modified);
    if (!SetFileTime(AsHandle(handle_), nullptr, &access, &write)) {
        FailWithSystemError();
        return false;
    }
    return true;
}

bool File::CopyAttributesFrom(const File&) { return true; }

void File::GrowPipe() {}

bool File::IsTerminal() const {
    HANDLE handle = AsHandle(handle_);
    DWORD mode = 0;
    if (handle_ < 0 || GetFileType(handle) != FILE_TYPE_CHAR || !GetConsoleMode(handle, &mode)) return false;
    // An output console counts only when it takes escape sequences (the progress
    // line and colours use them); an older one gets plain output.
    if (!(mode & (ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT))) {
        if (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) return true;
        return SetConsoleMode(handle, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
    }
    return true;
}

bool File::Close() {
    if (handle_ < 0) return true;
    const HANDLE handle = AsHandle(handle_);
    handle_ = -1;
    if (!owned_ || CloseHandle(handle)) return true;
    FailWithSystemError();
    return false;
}

std::string TemporaryFolder() {
    wchar_t path[MAX_PATH + 2];
    const DWORD n = GetTempPathW(MAX_PATH + 2, path);
    std::string folder = n ? PathFromSystem(std::wstring_view(path, n)) : std::string(".");
    while (folder.size() > 3 && folder.ends_with('/')) folder.pop_back();
    return folder;
}

namespace {
std::atomic<bool> forgoUnnamed {false};
std::atomic<uint64_t> uniqueCount {0};
} // namespace

void ForgoUnnamedFilesForTesting(bool forgo) { forgoUnnamed = forgo; }

File CreateUnique(std::string& pattern) {
    if (!pattern.ends_with("XXXXXX")) {
        errno = EINVAL;
        return File();
    }
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 1000; ++attempt) {
        uint64_t seed = (GetTickCount64() << 20) ^ (static_cast<uint64_t>(GetCurrentProcessId()) << 8) ^
                        (uniqueCount.fetch_add(1) * 0x9E3779B97F4A7C15ull);
        for (size_t i = pattern.size() - 6; i < pattern.size(); ++i) {
            pattern[i] = kLetters[seed % 36];
            seed /= 36;
        }
        File file = File::Open(pattern, kReadWrite | kCreate | kExclusive, 0600);
        if (file || errno != EEXIST) return file;
    }
    return File();
}

File UnnamedTemporary() {
    // Closed by the system however the process ends, and removed with it.
    std::string pattern = TemporaryFolder() + "/.quolmar-XXXXXX";
    if (!forgoUnnamed) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = pattern;
            uint64_t seed = (GetTickCount64() << 16) ^ GetCurrentProcessId() ^ (uniqueCount.fetch_add(1) * 0x9E3779B97F4A7C15ull);
            for (size_t i = name.size() - 6; i < name.size(); ++i) {
                name[i] = "abcdefghijklmnopqrstuvwxyz0123456789"[seed % 36];
                seed /= 36;
            }
            HANDLE handle = CreateFileW(NativePath(name).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, kShareAll,
                                        nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE,
                                        nullptr);
            if (handle != INVALID_HANDLE_VALUE) return File(reinterpret_cast<intptr_t>(handle));
            if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
        }
    }
    // A named file removed at once does the same where the system kept us from one
    // removed on close; its own failure is the one reported.
    File file = CreateUnique(pattern);
    if (file) DeleteFileW(NativePath(pattern).c_str());
    return file;
}

} // namespace sys
