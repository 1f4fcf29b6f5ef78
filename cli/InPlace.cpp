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
#include <memory>
#include <unistd.h>

namespace {

// The formatted text goes to a temporary file only once it differs from the file:
// the equal prefix is copied from the file then, and an equal file costs no write.
class Rewrite : public Comparison {
public:
    Rewrite(const InputFile& in, std::string target) : Comparison(in.Fd()), target_(std::move(target)) {}

    TempFile& Temp() { return *temp_; }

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

// A file with several names (hard links) keeps its inode, so that every name
// sees the new text: the complete new text is copied over the file's own bytes.
// Not atomic, so it runs only once the backup is on disk, and a signal waits for it.
void OverwriteInPlace(const std::string& target, const struct stat& like, TempFile& text) {
    int fd = ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) ThrowSystemError("cannot open the file for writing");
    struct stat now {};
    if (::fstat(fd, &now) != 0 || now.st_dev != like.st_dev || now.st_ino != like.st_ino) {
        ::close(fd);
        throw FileError {"the file was replaced while it was read: left untouched"};
    }
    text.Sync();
    Interrupt::Unbroken unbroken;
    const off_t length = ::lseek(text.Fd(), 0, SEEK_END);
    struct Out {
        int fd;
        ~Out() { ::close(fd); }
    } out {fd};
    constexpr size_t kPiece = 1 << 18;
    auto buffer = std::make_unique_for_overwrite<char[]>(kPiece);
    for (off_t at = 0; at < length;) {
        ssize_t n = ::pread(text.Fd(), buffer.get(), std::min<size_t>(kPiece, static_cast<size_t>(length - at)), at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ThrowSystemError("cannot read the new text back", n == 0 ? EIO : errno);
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::pwrite(fd, buffer.get() + done, static_cast<size_t>(n - done), at + done);
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) ThrowSystemError("cannot write the new text (the backup holds the old one)");
            done += w;
        }
        at += n;
    }
    if (::ftruncate(fd, length) != 0 || ::fsync(fd) != 0)
        ThrowSystemError("cannot write the new text (the backup holds the old one)");
}

} // namespace

Result RewriteInPlace(const std::string& path, const Options& options, BackupFolder& backups) {
    InputFile in(path, true);
    const std::string target = RealTarget(path);
    const std::string refusal = Refusal(target, in.Info());
    if (!refusal.empty()) {
        // Refused only when it would change: a formatted file that may not be written is fine.
        Verdict same(in.Fd());
        if (!PumpFormatted(in.Fd(), options, options.stamp, same))
            throw FileError {"holds a NUL byte: left untouched (the text would end there and the rest be lost)"};
        if (same.Finish()) return Result::Unchanged;
        throw FileError {refusal};
    }

    Rewrite rewrite(in, target);
    if (!PumpFormatted(in.Fd(), options, options.stamp, rewrite))
        throw FileError {"holds a NUL byte: left untouched (the text would end there and the rest be lost)"};
    if (rewrite.Finish()) return Result::Unchanged;

    TempFile& text = rewrite.Temp();
    if (in.Info().st_nlink > 1) {
        backups.Backup(path, in);
        OverwriteInPlace(target, in.Info(), text);
        return Result::Rewritten;
    }
    text.Dress(in.Fd(), in.Info());
    backups.Backup(path, in);
    text.Sync();
    text.Commit();
    return Result::Rewritten;
}
