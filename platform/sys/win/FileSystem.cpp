// Names in folders on Windows.
#include "FileSystem.h"

#include "Native.h"
#include "Path.h"

#include <algorithm>
#include <cerrno>

namespace sys {

bool InfoOfHandle(HANDLE handle, FileInfo& info, bool asLink); // File.cpp
HANDLE OpenForInfo(const std::string& path, bool follow);    // File.cpp

namespace {

// Turns the BOOL of a Windows call into the bool callers return as is. On failure errno is first
// set from GetLastError, so the error reaches the caller in its POSIX form.
bool Succeeded(BOOL done) {
    if (!done) FailWithSystemError();
    return done;
}

// The system reports an entry's reparse tag in dwReserved0 when the reparse-point attribute is
// set. Only symbolic links and mount points (junctions) count as links. Other reparse points are
// typed by their remaining attributes in ListFolder.
bool IsLinkEntry(const WIN32_FIND_DATAW& entry) {
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
           (entry.dwReserved0 == IO_REPARSE_TAG_SYMLINK || entry.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
}

} // namespace

// A final link is followed only when follow is set, and the link itself is described exactly when
// it is not followed. So with follow false, a link reports itself rather than its target.
bool Info(const std::string& path, FileInfo& info, bool follow) {
    HANDLE handle = OpenForInfo(path, follow);
    if (handle == INVALID_HANDLE_VALUE) {
        FailWithSystemError();
        return false;
    }
    const bool known = InfoOfHandle(handle, info, !follow);
    // errno is kept across CloseHandle, so whatever InfoOfHandle left is what the caller sees.
    const int error = errno;
    CloseHandle(handle);
    errno = error;
    return known;
}

bool Exists(const std::string& path) {
    // Any value but INVALID_FILE_ATTRIBUTES means the name exists. On false, errno separates a
    // missing name (ENOENT) from, for example, a denied lookup (EACCES).
    if (GetFileAttributesW(NativePath(path).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    FailWithSystemError();
    return false;
}

bool CanWrite(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(NativePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        FailWithSystemError();
        return false;
    }
    // Only the read-only attribute is checked, and a folder that has it still passes. True
    // therefore means only that this attribute does not forbid writing.
    if ((attributes & FILE_ATTRIBUTE_READONLY) && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        errno = EACCES;
        return false;
    }
    return true;
}

// Links are followed to the final file, whose normalized name with a drive-letter volume is
// returned. For example, a link C:\a\l to C:\b\f gives "C:/b/f" once PathFromSystem strips the
// prefix.
std::optional<std::string> RealPath(const std::string& path) {
    HANDLE handle = OpenForInfo(path, true);
    if (handle == INVALID_HANDLE_VALUE) {
        FailWithSystemError();
        return std::nullopt;
    }
    // 32768 wide characters is the longest path the system takes, so one call is enough. A result
    // of n >= size would mean the name did not fit.
    std::wstring name(32768, L'\0');
    const DWORD n = GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    // errno is taken before CloseHandle, so the error read is the one from
    // GetFinalPathNameByHandleW.
    if (n == 0 || n >= name.size()) FailWithSystemError();
    CloseHandle(handle);
    if (n == 0 || n >= name.size()) return std::nullopt;
    name.resize(n);
    return PathFromSystem(name);
}

std::optional<std::string> LinkTarget(const std::string& path) {
    // Where a link leads, as the system resolves it (Windows keeps no plain text).
    FileInfo info;
    // Info with follow false describes the link itself. An errno that Info set is kept, and a zero
    // errno becomes EINVAL, the readlink result for a name that is not a link.
    if (!Info(path, info, false) || info.type != FileType::Link) {
        if (errno == 0) errno = EINVAL;
        return std::nullopt;
    }
    // The whole chain of links is resolved, not a single step.
    return RealPath(path);
}

// REPLACE_EXISTING lets the move overwrite an existing target, as POSIX rename does.
bool Rename(const std::string& from, const std::string& to) {
    return Succeeded(
        MoveFileExW(NativePath(from).c_str(), NativePath(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
}

bool HardLink(const std::string& existing, const std::string& newName) {
    // CreateHardLinkW takes the new name first, the reverse of this function's parameter order.
    return Succeeded(CreateHardLinkW(NativePath(newName).c_str(), NativePath(existing).c_str(), nullptr));
}

bool Remove(const std::string& path) {
    const std::wstring name = NativePath(path);
    if (DeleteFileW(name.c_str())) return true;
    // A read-only file goes like any other, as unlink takes it on POSIX systems.
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(name.c_str());
    // The retry is made only for access denied on an existing read-only non-folder, and only once
    // clearing the attribute has worked.
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
        !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        SetFileAttributesW(name.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY))) {
        if (DeleteFileW(name.c_str())) return true;
        const DWORD again = GetLastError();
        // If the second delete still fails, the read-only attribute is put back, so the failed
        // removal leaves the file as it was.
        SetFileAttributesW(name.c_str(), attributes);
        errno = ErrnoOf(again);
        return false;
    }
    // A folder gives EISDIR, as unlink does. Any other case reports the first DeleteFileW error.
    errno = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? EISDIR : ErrnoOf(error);
    return false;
}

// An existing name fails with EEXIST through ErrnoOf. A missing parent is not created.
bool MakeFolder(const std::string& path) { return Succeeded(CreateDirectoryW(NativePath(path).c_str(), nullptr)); }

// A rename made with MOVEFILE_WRITE_THROUGH is on disk when it returns, and a
// folder cannot be flushed on its own here.
bool SyncFolder(const std::string&) { return true; }

bool SyncFileSystem(const std::string&) {
    // No call here flushes a whole file system, so callers get EOPNOTSUPP and must handle that.
    errno = EOPNOTSUPP;
    return false;
}

bool ListFolder(const std::string& folder, const std::function<void(const FolderEntry&)>& each) {
    std::wstring pattern = NativePath(folder);
    // The separator is added only when missing, so "C:/" gives "C:\*" rather than "C:\\*".
    if (!pattern.empty() && pattern.back() != L'\\') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW entry;
    // FindExInfoBasic leaves out the short 8.3 name, and LARGE_FETCH asks for bigger batches per
    // call.
    HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        // An empty folder still has "." and ".."; only a drive root may have neither.
        if (GetLastError() == ERROR_FILE_NOT_FOUND) return true;
        FailWithSystemError();
        return false;
    }
    std::string name;
    do {
        const std::wstring_view wide = entry.cFileName;
        // In a do-while, continue jumps to the FindNextFileW condition, so skipping an entry still
        // advances the search.
        if (wide == L"." || wide == L"..") continue;
        name = Utf8(wide);
        FileType type = FileType::Regular;
        // A junction also carries the directory attribute, so the link test comes first and lists
        // it as Link.
        if (IsLinkEntry(entry)) type = FileType::Link;
        else if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) type = FileType::Folder;
        else if (entry.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) type = FileType::Device;
        each({name, type});
    } while (FindNextFileW(find, &entry));
    const DWORD error = GetLastError();
    FindClose(find);
    // ERROR_NO_MORE_FILES is the normal end of the listing. Any other error stops the listing
    // after each may already have seen some entries.
    if (error != ERROR_NO_MORE_FILES) {
        errno = ErrnoOf(error);
        return false;
    }
    return true;
}

std::string CurrentFolder() {
    // With a zero size the call returns the length including the terminator. The second call
    // returns the length without it, so success gives got < n.
    const DWORD n = GetCurrentDirectoryW(0, nullptr);
    if (n == 0) {
        FailWithSystemError();
        return {};
    }
    std::wstring path(n, L'\0');
    const DWORD got = GetCurrentDirectoryW(n, path.data());
    if (got == 0 || got >= n) return {};
    path.resize(got);
    std::string folder = PathFromSystem(path);
    // A trailing slash is dropped except on a root: "C:/" (3 characters) keeps it, while
    // "C:/work/" becomes "C:/work".
    if (folder.size() > 3 && folder.ends_with('/')) folder.pop_back();
    return folder;
}

std::string PathFromUser(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

void ExpandWildcards(std::vector<std::string>& operands) {
    std::vector<std::string> expanded;
    for (std::string& operand : operands) {
        const size_t slash = operand.find_last_of('/');
        const std::string_view last = std::string_view(operand).substr(slash == std::string::npos ? 0 : slash + 1);
        const std::string_view folder = slash == std::string::npos ? std::string_view() : std::string_view(operand).substr(0, slash + 1);
        // Wildcards in the folder part are not expanded, and such an operand passes through
        // unchanged.
        if (last.find_first_of("*?") == std::string_view::npos || folder.find_first_of("*?") != std::string_view::npos) {
            expanded.push_back(std::move(operand));
            continue;
        }
        std::vector<std::string> matches;
        WIN32_FIND_DATAW entry;
        HANDLE find = FindFirstFileExW(NativePath(operand).c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                       nullptr, 0);
        // A failed search is treated as no matches, so the operand is kept as typed.
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring_view wide = entry.cFileName;
                // Hidden names are left to be named, as a shell leaves dot files.
                if (wide == L"." || wide == L".." || (entry.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN)) continue;
                matches.push_back(std::string(folder) + Utf8(wide));
            } while (FindNextFileW(find, &entry));
            FindClose(find);
        }
        if (matches.empty()) {
            expanded.push_back(std::move(operand));
            continue;
        }
        // The matches are sorted by their UTF-8 bytes, so the result does not depend on the order
        // the system lists them in.
        std::sort(matches.begin(), matches.end());
        for (std::string& match : matches) expanded.push_back(std::move(match));
    }
    operands = std::move(expanded);
}

} // namespace sys
