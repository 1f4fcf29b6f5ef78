/*
 * Writes new content beside its target under a hidden name that carries this process's pid. The
 * name is registered with Interrupt so a signal can remove it, and the destructor removes it
 * unless RenameOver succeeded. The first TempFile made in a folder during a run also sweeps what
 * dead runs left there. Content arrives through Write, optionally hashed, or through copies in
 * kPiece-sized reads; TakeAttributesOf, Close, Sync, then RenameOver or LinkAs finish it.
 */
#include "TempFile.h"

#include "Backup.h"
#include "FileError.h"
#include "Interrupt.h"
#include "ReadBuffer.h"
#include "sys/FileSystem.h"
#include "sys/Process.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <set>

namespace {

constexpr std::string_view kTag = ".quolmar-";

// "<tag><pid>-XXXXXX" at the end of a name: the pid of the run that made it.
uint64_t MakerOf(std::string_view name) {
    const size_t tag = name.rfind(kTag);
    if (name.empty() || name[0] != '.' || tag == std::string_view::npos || tag == 0) return 0;
    std::string_view rest = name.substr(tag + kTag.size());
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || rest.size() - dash - 1 != 6) return 0;
    uint64_t pid = 0;
    for (char c : rest.substr(0, dash)) {
        // A value above 100000000 is rejected before another digit is added, so the accumulation
        // cannot overflow and an overlong pid gives 0.
        if (c < '0' || c > '9' || pid > 100000000) return 0;
        pid = pid * 10 + static_cast<uint64_t>(c - '0');
    }
    return pid;
}

// Removes the temporary files a killed run left in the folder: ours by name and
// owner, made by a process that no longer exists. Once per folder and run.
void RemoveLeftovers(const std::string& folder) {
    static std::mutex mutex;
    static std::set<std::string> done;
    {
        std::lock_guard lock(mutex);
        // insert fails for a folder already seen, so each folder is swept at most once per
        // process, across threads; the listing runs outside the lock.
        if (!done.insert(folder).second) return;
    }
    const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
    const uint64_t self = sys::ProcessId();
    sys::ListFolder(folder, [&](const sys::FolderEntry& entry) {
        const uint64_t pid = MakerOf(entry.name);
        // Skips names that are not ours, this process's own files, entries that are not regular
        // files, and files whose maker is still running.
        if (pid == 0 || pid == self || entry.type != sys::FileType::Regular || sys::ProcessAlive(pid)) return;
        const std::string path = prefix + std::string(entry.name);
        sys::FileInfo info;
        // The path is checked again as a regular file owned by the effective user before it is
        // removed.
        if (sys::Info(path, info, false) && info.IsRegular() && info.owner == sys::EffectiveUser()) sys::Remove(path);
    });
}

constexpr size_t kPiece = 1 << 18;

char* Piece() { return ThreadReadBlock(ReadUse::Copy, kPiece); }

} // namespace

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    // "name" gives ".", "/name" gives "/", and "a/b" gives "a".
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void SyncFolder(const std::string& folder) {
    if (!sys::SyncFolder(folder)) ThrowSystemError("cannot flush the folder " + folder);
}

TempFile::TempFile(const std::string& target, std::string what)
    : target_(target), what_(std::move(what)), hash_(kFnvStart) {
    const std::string folder = FolderOf(target);
    // Without a slash, rfind returns npos and npos + 1 wraps to 0, so the whole target becomes the
    // name.
    const std::string name = target.substr(target.rfind('/') + 1);
    RemoveLeftovers(folder);
    const std::string suffix = std::string(kTag) + std::to_string(sys::ProcessId()) + "-XXXXXX";
    // The name is shortened to leave room for the leading dot and the suffix within kMaxNameBytes;
    // CreateTemporary then fills in the XXXXXX inside path_.
    path_ = folder + "/." + ShortenName(name, kMaxNameBytes - 1 - suffix.size(), false) + suffix;
    file_ = Interrupt::CreateTemporary(path_);
    if (!file_) ThrowSystemError("cannot create a temporary file in " + folder);
    sys::FileInfo info;
    // If Info fails, id_ stays default-constructed.
    if (file_.Info(info)) id_ = info.id;
}

TempFile::~TempFile() {
    file_.Close();
    // Forget runs in both cases: after a rename, nothing is left under the temporary name.
    if (!committed_) sys::Remove(path_);
    Interrupt::Forget(path_);
}

void TempFile::Write(std::string_view bytes) {
    // Only bytes written after HashWrites count toward the hash.
    if (hashing_) hash_ = Fnv1a64(bytes, hash_);
    if (!file_.WriteAll(bytes)) ThrowSystemError("cannot write " + what_);
}

void TempFile::CopyFrom(const sys::File& from, uint64_t length) {
    char* buffer = Piece();
    for (uint64_t at = 0; at < length;) {
        const int64_t n = from.ReadAt(buffer, static_cast<size_t>(std::min<uint64_t>(kPiece, length - at)), at);
        if (n < 0) ThrowSystemError("read error");
        // A zero read before length is reached means the source ended early; without this check
        // the copy would be silently truncated.
        if (n == 0) throw FileError("the file shrank while it was read");
        Write(std::string_view(buffer, static_cast<size_t>(n)));
        at += static_cast<uint64_t>(n);
    }
}

void TempFile::CopyAll(const sys::File& from) {
    char* buffer = Piece();
    for (uint64_t at = 0;;) {
        const int64_t n = from.ReadAt(buffer, kPiece, at);
        if (n < 0) ThrowSystemError("read error");
        if (n == 0) return;
        Write(std::string_view(buffer, static_cast<size_t>(n)));
        at += static_cast<uint64_t>(n);
    }
}

void TempFile::TakeAttributesOf(const sys::File& original, const sys::FileInfo& like) {
    // Owner first: changing it may clear the set-id bits the mode then restores.
    sys::FileInfo now;
    if (!file_.Info(now)) ThrowSystemError("cannot read the temporary file");
    // The owner is changed only when it differs, so a user rewriting their own file never needs
    // the privilege; EPERM becomes a refusal that leaves the file untouched.
    if ((now.owner != like.owner || now.group != like.group) && !file_.SetOwner(like.owner, like.group)) {
        if (sys::LastError() == EPERM) throw FileError("cannot keep the file's owner and group: left untouched");
        ThrowSystemError("cannot set the owner of " + path_);
    }
    if (!file_.SetMode(like.mode)) ThrowSystemError("cannot set the mode of " + path_);
    if (!file_.CopyAttributesFrom(original)) ThrowSystemError("cannot keep the extended attributes");
}

void TempFile::Close() {
    // Closing an already closed file does nothing, so RenameOver may follow an explicit Close.
    if (!file_) return;
    // Start writing the bytes out now: the flush at commit then mostly waits for
    // nothing, and each flush of a batch finds the others' data written too.
    file_.StartWriteBack();
    if (!file_.Close()) ThrowSystemError("cannot write " + what_);
}

void TempFile::Sync() {
    sys::File reopened;
    // After Close, the file is reopened read-only for the flush, and that handle lasts only for
    // this call.
    sys::File& file = file_ ? file_ : (reopened = sys::File::Open(path_, sys::kRead));
    if (!file || !file.Sync()) ThrowSystemError("cannot write " + what_);
}

void TempFile::RenameOver() {
    Close();
    if (!sys::Rename(path_, target_)) ThrowSystemError("cannot replace the file");
    // Set only once the rename succeeds, so a failed rename leaves the destructor to remove the
    // temporary file.
    committed_ = true;
}

bool TempFile::LinkAs(const std::string& path) {
    if (sys::HardLink(path_, path)) return true;
    // The backup name is already taken: the caller must choose another.
    if (sys::LastError() == EEXIST) return false;
    // FAT and exFAT drives have no hard links: the name taken over, as surely never
    // replacing a backup already there.
    const int error = sys::LastError();
    if ((error == EPERM || error == EOPNOTSUPP || error == ENOSYS) && sys::RenameNoReplace(path_, path)) return true;
    if (sys::LastError() == EEXIST) return false;
    // For any other failure, the hard link's own error is restored, so the message gives the
    // reason linking failed rather than the fallback's.
    sys::SetLastError(error);
    ThrowSystemError("cannot make a backup copy " + path);
}
