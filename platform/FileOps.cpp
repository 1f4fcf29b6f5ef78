/*
 * File operations that return a flag and leave the reason in the system's last error. CopyFileA
 * opens the source without blocking, checks that it is a regular file, writes a temporary copy
 * beside the target and only then links or renames it into place.
 */
#include "FileOps.h"

#include "ReadBuffer.h"
#include "sys/FileSystem.h"

#include <cerrno>
#include <memory>
#include <string>

bool CreateDir(const AnsiString& path) { return sys::MakeFolder(path); }

bool FileExists(const AnsiString& path) {
    sys::FileInfo info;
    return sys::Info(path, info) && info.IsRegular();
}

bool DeleteFile(const AnsiString& path) {
    sys::FileInfo info;
    if (!sys::Info(path, info, false) || info.IsFolder()) return false;
    // Only a regular file that counts as read-only is refused with EACCES.
    if (info.IsRegular() && info.ReadOnly()) {
        sys::SetLastError(EACCES);
        return false;
    }
    return sys::Remove(path);
}

namespace {

bool CopyBytes(sys::File& in, sys::File& out) {
    constexpr size_t kPiece = 1 << 16;
    const ReadBuffer buffer = MakeReadBuffer(kPiece);
    for (;;) {
        const int64_t n = in.Read(buffer.get(), kPiece);
        if (n < 0) return false;
        if (n == 0) return true;
        if (!out.WriteAll({buffer.get(), static_cast<size_t>(n)})) return false;
    }
}

} // namespace

bool CopyFileA(const AnsiString& existingPath, const AnsiString& newPath, bool failIfExists) {
    // Without waiting: a FIFO would block in open until a writer came.
    sys::File in = sys::File::Open(existingPath, sys::kRead | sys::kNonBlocking);
    if (!in) return false;
    sys::FileInfo info;
    if (!in.Info(info) || !info.IsRegular()) {
        // A second Info tells a folder (EISDIR) from another kind (EINVAL); if Info itself failed,
        // its own error stays.
        if (in.Info(info)) sys::SetLastError(info.IsFolder() ? EISDIR : EINVAL);
        return false;
    }
    in.SetBlocking();
    if (failIfExists && sys::Exists(newPath)) {
        sys::SetLastError(EEXIST);
        return false;
    }
    // Copy into a temporary name beside the target, then rename: an existing file
    // at the target is only replaced by a complete copy.
    const AnsiString temp = newPath + ".part-" + std::to_string(sys::ProcessId());
    // Exclusive create refuses a leftover temporary of the same name; 0600 holds until SetMode
    // copies the source's mode.
    sys::File out = sys::File::Open(temp, sys::kWrite | sys::kCreate | sys::kExclusive, 0600);
    if (!out) return false;
    bool ok = CopyBytes(in, out);
    if (ok) {
        out.SetMode(info.mode);
        out.SetTimes(info.accessed, info.modified);
    }
    if (!out.Close()) ok = false;
    // The error is saved before linking or renaming, then replaced by theirs on failure, so Remove
    // cannot change the reason the caller sees.
    int error = sys::LastError();
    if (ok && failIfExists) ok = sys::HardLink(temp, newPath);
    else if (ok) ok = sys::Rename(temp, newPath);
    if (!ok) error = sys::LastError();
    if (!ok || failIfExists) sys::Remove(temp);
    sys::SetLastError(error);
    return ok;
}
