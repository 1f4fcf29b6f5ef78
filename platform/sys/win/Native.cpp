// Text, paths and errors for the Windows implementation.
#include "Native.h"

#include <cerrno>

namespace sys {

// Two passes are made: one measures the UTF-16 length and one converts into a buffer of exactly
// that size. Empty input returns early, because a zero length makes MultiByteToWideChar fail.
std::wstring Wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

// This is the same two-pass scheme in the other direction, with the size in bytes taken from the
// first call.
std::string Utf8(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n, nullptr, nullptr);
    return utf8;
}

std::wstring NativePath(const std::string& path) {
    std::wstring wide = Wide(path);
    for (wchar_t& c : wide)
        if (c == L'/') c = L'\\';
    // A full path past MAX_PATH needs the prefix, which turns off the system's own
    // clean-up of the name: only a path with nothing to clean gets it.
    const bool full = wide.size() > 2 && wide[1] == L':' && wide[2] == L'\\';
    // MAX_PATH is 260, so only full drive paths of at least 260 characters get the prefix. For
    // example, a long "C:\a\..\b" stays plain because it contains "\.", and the system still
    // resolves its "..".
    if (full && wide.size() >= MAX_PATH && wide.find(L"\\.") == std::wstring::npos &&
        wide.find(L"\\\\") == std::wstring::npos)
        wide.insert(0, L"\\\\?\\");
    return wide;
}

std::string PathFromSystem(std::wstring_view path) {
    // "\\?\UNC\server\share" becomes "\\server\share", and the recursive call turns it into
    // "//server/share".
    if (path.starts_with(L"\\\\?\\UNC\\")) {
        std::wstring unc = L"\\\\" + std::wstring(path.substr(8));
        return PathFromSystem(unc);
    }
    // "\\?\C:\a" becomes "C:/a".
    if (path.starts_with(L"\\\\?\\")) path.remove_prefix(4);
    std::string utf8 = Utf8(path);
    for (char& c : utf8)
        if (c == '\\') c = '/';
    return utf8;
}

// Each listed system code maps to the nearest errno. Any other code becomes EIO, so only
// ERROR_SUCCESS gives 0.
int ErrnoOf(DWORD error) {
    switch (error) {
    case ERROR_SUCCESS: return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_NETWORK_ACCESS_DENIED: return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED: return EPIPE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
    case ERROR_CALL_NOT_IMPLEMENTED: return EOPNOTSUPP;
    case ERROR_CANT_RESOLVE_FILENAME: return ELOOP;
    case ERROR_INVALID_PARAMETER: return EINVAL;
    case ERROR_NEGATIVE_SEEK:
    case ERROR_SEEK: return ESPIPE;
    case ERROR_FILE_TOO_LARGE: return EFBIG;
    default: return EIO;
    }
}

// This must run right after the failing call, because any system call in between can replace
// GetLastError.
int FailWithSystemError() {
    errno = ErrnoOf(GetLastError());
    return errno;
}

} // namespace sys
