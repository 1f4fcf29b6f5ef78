#include "InPlace.h"

#include "Comparison.h"
#include "FileError.h"
#include "InputFile.h"
#include "Interrupt.h"
#include "Pump.h"
#include "TempFile.h"

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The formatted text goes to a temporary file only once it differs from the file:
// the equal prefix is copied from the file then, and an equal file costs no write.
class Rewrite : public Comparison {
public:
    Rewrite(const InputFile& in, std::string target) : Comparison(in.Fd()), target_(std::move(target)) {}

    std::unique_ptr<TempFile> TakeTemp() { return std::move(temp_); }

protected:
    void Diverged(off_t prefix) override {
        temp_ = std::make_unique<TempFile>(target_);
        temp_->CopyFrom(original_, prefix);
    }
    void Rest(std::string_view bytes) override { temp_->Write(bytes); }

private:
    std::string target_;
    std::unique_ptr<TempFile> temp_;
};

// Stops formatting at the first difference.
class Verdict : public Comparison {
public:
    using Comparison::Comparison;
    bool Satisfied() const override { return Differs(); }
};

// A symbolic link stays a link: the file it points to is the one rewritten.
std::string RealTarget(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) ThrowSystemError("");
    return resolved;
}

// Why the file may not be rewritten, or nothing. Root passes every permission
// check, so a file without any write bit counts as read-only for everyone, as
// in the window.
std::string Refusal(const std::string& path, const struct stat& info) {
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return "read-only file: left untouched";
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return std::string("cannot write the file (") + std::strerror(errno) + "): left untouched";
    // A replaced file belongs to whoever replaced it; only a rewrite in place keeps the owner.
    if (info.st_nlink == 1 && ::geteuid() != 0 && info.st_uid != ::geteuid())
        return "owned by another user: left untouched (replacing it would make it yours)";
    return {};
}

// Allocates the blocks the new text will take, without changing the file. Where the
// file system cannot, its free space must at least hold what the text grows by.
void ReserveRoom(int fd, const struct stat& like, const TempFile& text) {
    struct stat info {};
    if (::stat(text.Path().c_str(), &info) != 0) ThrowSystemError("cannot read the new text back");
    const char* full = "no room on the disk for the new text: left untouched";
    if (info.st_size == 0 || ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, info.st_size) == 0) return;
    if (errno == ENOSPC || errno == EDQUOT) throw FileError {full};
    if (errno != EOPNOTSUPP && errno != ENOSYS) ThrowSystemError("cannot make room for the new text: left untouched");
    struct statvfs fs {};
    if (info.st_size > like.st_size && ::fstatvfs(fd, &fs) == 0 &&
        static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < static_cast<unsigned long long>(info.st_size - like.st_size))
        throw FileError {full};
}

// A file with several names (hard links) keeps its inode, so that every name
// sees the new text: the complete new text is copied over the file's own bytes.
// Not atomic, so it runs only once the backup is on disk, and a signal waits for it.
void OverwriteInPlace(const std::string& target, const struct stat& like, const TempFile& text) {
    struct Fd {
        int fd;
        ~Fd() {
            if (fd >= 0) ::close(fd);
        }
    };
    Fd in {::open(text.Path().c_str(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0) ThrowSystemError("cannot read the new text back");
    Fd out {::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC)};
    if (out.fd < 0) ThrowSystemError("cannot open the file for writing");
    struct stat now {};
    if (::fstat(out.fd, &now) != 0 || now.st_dev != like.st_dev || now.st_ino != like.st_ino)
        throw FileError {"the file was replaced while it was read: left untouched"};
    // Room for the whole new text first: a disk that fills up halfway would leave the
    // file cut (every name of it), and the backup is no help to a user who never looks.
    ReserveRoom(out.fd, like, text);
    Interrupt::Unbroken unbroken;
    constexpr size_t kPiece = 1 << 18;
    auto buffer = std::make_unique_for_overwrite<char[]>(kPiece);
    off_t at = 0;
    for (;;) {
        ssize_t n = ::pread(in.fd, buffer.get(), kPiece, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ThrowSystemError("cannot read the new text back");
        if (n == 0) break;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::pwrite(out.fd, buffer.get() + done, static_cast<size_t>(n - done), at + done);
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) ThrowSystemError("cannot write the new text (the backup holds the old one)");
            done += w;
        }
        at += n;
    }
    if (::ftruncate(out.fd, at) != 0 || ::fsync(out.fd) != 0)
        ThrowSystemError("cannot write the new text (the backup holds the old one)");
}

const char* kNulReason = "holds a NUL byte: left untouched (the text would end there and the rest be lost)";

// Runs step(i) for every rewrite still without a failure; a FileError fails that one.
template <class Step>
void ForEachGood(const std::vector<PendingRewrite*>& rewrites, std::vector<Outcome>& outcomes, Step step) {
    for (size_t i = 0; i < rewrites.size(); ++i) {
        if (outcomes[i].result == Result::Failed) continue;
        try {
            step(i);
        } catch (const FileError& error) {
            outcomes[i] = {Result::Failed, error.reason};
        } catch (const std::exception& error) {
            outcomes[i] = {Result::Failed, error.what()};
        }
    }
}

// Flushes the whole file system each folder is on, one call per file system:
// cheaper than a flush per file or per folder, each of which costs a journal
// commit. Where that is missing or fails, each file or folder is flushed alone.
class FileSystems {
public:
    bool Flushed(dev_t device, const std::string& folder) {
        auto [at, fresh] = flushed_.try_emplace(device, false);
        if (fresh) {
            const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            at->second = fd >= 0 && ::syncfs(fd) == 0;
            if (fd >= 0) ::close(fd);
        }
        return at->second;
    }

private:
    std::map<dev_t, bool> flushed_;
};

// Makes each rewrite's folder (as `where` gives it) durable; a failure fails every
// rewrite that needed it.
template <class Where>
void SyncFolders(const std::vector<PendingRewrite*>& rewrites, std::vector<Outcome>& outcomes, Where where) {
    FileSystems systems;
    std::map<std::string, std::string> errors;
    ForEachGood(rewrites, outcomes, [&](size_t i) {
        const auto [device, folder] = where(*rewrites[i]);
        if (systems.Flushed(device, folder)) return;
        auto [at, fresh] = errors.try_emplace(folder);
        if (fresh) {
            try {
                SyncFolder(folder);
            } catch (const FileError& error) {
                at->second = error.reason;
            }
        }
        if (!at->second.empty()) throw FileError {at->second};
    });
}

} // namespace

std::unique_ptr<PendingRewrite> PrepareRewrite(const std::string& path, const Options& options, BackupFolder& backups) {
    InputFile in(path, true);
    const std::string target = RealTarget(path);
    const std::string refusal = Refusal(target, in.Info());
    if (!refusal.empty()) {
        // Refused only when it would change: a formatted file that may not be written is fine.
        Verdict same(in.Fd());
        if (!PumpFormatted(in.Fd(), options, options.stamp, same)) throw FileError {kNulReason};
        if (same.Finish()) return nullptr;
        throw FileError {refusal};
    }

    Rewrite rewrite(in, target);
    if (!PumpFormatted(in.Fd(), options, options.stamp, rewrite)) throw FileError {kNulReason};
    if (rewrite.Finish()) return nullptr;
    // In place is not atomic: without a backup a failure halfway would lose the text.
    if (!options.backup && in.Info().st_nlink > 1)
        throw FileError {"has other hard links: rewriting it in place needs a backup (without --no-backup)"};

    auto pending = std::make_unique<PendingRewrite>();
    pending->target = target;
    pending->info = in.Info();
    pending->text = rewrite.TakeTemp();
    // A file with other names is overwritten in place: it keeps all it has.
    if (in.Info().st_nlink == 1) pending->text->Dress(in.Fd(), in.Info());
    pending->text->Close();
    if (options.backup) {
        pending->backup = backups.Prepare(path, in);
        pending->folder = &backups;
    }
    return pending;
}

std::vector<Outcome> CommitRewrites(const std::vector<PendingRewrite*>& rewrites) {
    std::vector<Outcome> outcomes(rewrites.size(), Outcome {Result::Rewritten, {}});
    // 1. Backups and new texts on disk.
    FileSystems systems;
    ForEachGood(rewrites, outcomes, [&](size_t i) {
        for (TempFile* file : {rewrites[i]->text.get(), rewrites[i]->backup.copy.get()})
            if (file && !systems.Flushed(file->Device(), FolderOf(file->Path()))) file->Sync();
    });
    // 2. The backups under their names, and those names on disk.
    ForEachGood(rewrites, outcomes, [&](size_t i) {
        if (rewrites[i]->folder) rewrites[i]->folder->Publish(rewrites[i]->backup);
    });
    SyncFolders(rewrites, outcomes, [](const PendingRewrite& r) {
        // Without a backup (--no-backup) the file's own folder stands in: flushed in step 3 anyway.
        return r.folder ? std::pair(r.backup.copy->Device(), r.folder->Path()) : std::pair(r.text->Device(), FolderOf(r.target));
    });
    // 3. Only now the files themselves, then their folders. A file edited since it
    // was read keeps that edit: the new text was made from the old one.
    ForEachGood(rewrites, outcomes, [&](size_t i) {
        PendingRewrite& r = *rewrites[i];
        struct stat now {};
        // The change time too: a write that keeps the size and puts the modification
        // time back still sets it, and no user can set it back.
        if (::stat(r.target.c_str(), &now) != 0 || now.st_ino != r.info.st_ino || now.st_size != r.info.st_size ||
            now.st_mtim.tv_sec != r.info.st_mtim.tv_sec || now.st_mtim.tv_nsec != r.info.st_mtim.tv_nsec ||
            now.st_ctim.tv_sec != r.info.st_ctim.tv_sec || now.st_ctim.tv_nsec != r.info.st_ctim.tv_nsec)
            throw FileError {"the file changed while it was formatted: left untouched"};
        if (r.info.st_nlink > 1) OverwriteInPlace(r.target, r.info, *r.text);
        else r.text->RenameOver();
    });
    SyncFolders(rewrites, outcomes, [](const PendingRewrite& r) {
        return std::pair(r.text->Device(), FolderOf(r.target));
    });
    return outcomes;
}
