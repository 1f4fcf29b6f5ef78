#include "InPlace.h"

#include "Comparison.h"
#include "FileError.h"
#include "FormatInput.h"
#include "InputFile.h"
#include "Interrupt.h"
#include "ReadBuffer.h"
#include "ReplacedFiles.h"
#include "TempFile.h"

#include "sys/FileSystem.h"
#include "sys/Process.h"

#include <cerrno>
#include <map>
#include <memory>
#include <optional>

std::string RealTarget(const std::string& path) {
    sys::FileInfo info;
    if (!sys::Info(path, info, false) || info.type != sys::FileType::Link) return path;
    std::optional<std::string> resolved = sys::RealPath(path);
    if (!resolved) ThrowSystemError("");
    return *resolved;
}

// Root passes every permission check, so a file without any write bit counts as
// read-only for everyone, as in the window.
std::string RewriteRefusal(const std::string& path, const sys::FileInfo& info) {
    if (info.ReadOnly()) return "read-only file: left untouched";
    if (!sys::CanWrite(path)) return "cannot write the file (" + sys::ErrorText(sys::LastError()) + "): left untouched";
    // A replaced file belongs to whoever replaced it; only a rewrite in place keeps the owner.
    if (info.links == 1 && !sys::IsAdministrator() && info.owner != sys::EffectiveUser())
        return "owned by another user: left untouched (replacing it would make it yours)";
    return {};
}

namespace {

// Allocates the blocks the new text will take, without changing the file. Where the
// file system cannot, its free space must at least hold what the text grows by.
void ReserveRoom(sys::File& out, const sys::FileInfo& like, const TempFile& text) {
    sys::FileInfo info;
    if (!sys::Info(text.Path(), info)) ThrowSystemError("cannot read the new text back");
    const char* full = "no room on the disk for the new text: left untouched";
    if (info.size == 0 || out.Reserve(info.size)) return;
    const int error = sys::LastError();
#ifdef EDQUOT
    if (error == EDQUOT) throw FileError(full);
#endif
    if (error == ENOSPC) throw FileError(full);
    if (error != EOPNOTSUPP && error != ENOSYS) ThrowSystemError("cannot make room for the new text: left untouched");
    uint64_t free = 0;
    if (info.size > like.size && out.FreeSpace(free) && free < info.size - like.size) throw FileError(full);
}

} // namespace

// Not atomic, so it runs only once the backup is on disk, and a signal waits for it.
void OverwriteInPlace(const std::string& target, const sys::FileInfo& like, const TempFile& text) {
    const sys::File in = sys::File::Open(text.Path(), sys::kRead);
    if (!in) ThrowSystemError("cannot read the new text back");
    sys::File out = sys::File::Open(target, sys::kWrite | sys::kNoFollow);
    if (!out) ThrowSystemError("cannot open the file for writing");
    sys::FileInfo now;
    if (!out.Info(now) || now.id != like.id)
        throw FileError("the file was replaced while it was read: left untouched");
    // Room for the whole new text first: a disk that fills up halfway would leave the
    // file cut (every name of it), and the backup is no help to a user who never looks.
    ReserveRoom(out, like, text);
    Interrupt::Unbroken unbroken;
    constexpr size_t kPiece = 1 << 18;
    const ReadBuffer buffer = MakeReadBuffer(kPiece);
    uint64_t at = 0;
    for (;;) {
        const int64_t n = in.ReadAt(buffer.get(), kPiece, at);
        if (n < 0) ThrowSystemError("cannot read the new text back");
        if (n == 0) break;
        if (!out.WriteAllAt({buffer.get(), static_cast<size_t>(n)}, at))
            ThrowSystemError("cannot write the new text (the backup holds the old one)");
        at += static_cast<uint64_t>(n);
    }
    if (!out.Truncate(at) || !out.Sync()) ThrowSystemError("cannot write the new text (the backup holds the old one)");
}

namespace {

// The formatted text goes to a temporary file only once it differs from the file:
// the equal prefix is copied from the file then, and an equal file costs no write.
class Rewrite : public Comparison {
public:
    // `hash`: the text written is hashed, for the backup's record.
    Rewrite(const InputFile& in, std::string target, bool hash)
        : Comparison(in.File()), target_(std::move(target)), hash_(hash) {}

    std::unique_ptr<TempFile> TakeTemp() { return std::move(temp_); }

protected:
    void Diverged(uint64_t prefix) override {
        temp_ = std::make_unique<TempFile>(target_);
        if (hash_) temp_->HashWrites();
        temp_->CopyFrom(original_, prefix);
    }
    void Rest(std::string_view bytes) override { temp_->Write(bytes); }

private:
    std::string target_;
    bool hash_;
    std::unique_ptr<TempFile> temp_;
};

const char* kNulReason = "holds a NUL byte: left untouched (the text would end there and the rest be lost)";

// Runs step(i) for every rewrite still without a failure; a FileError fails that one.
template <class Step>
void ForEachGood(const std::vector<PendingRewrite*>& rewrites, std::vector<Outcome>& outcomes, Step step) {
    for (size_t i = 0; i < rewrites.size(); ++i) {
        if (outcomes[i].result == Result::Failed) continue;
        try {
            step(i);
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
    bool Flushed(uint64_t device, const std::string& folder) {
        auto [at, fresh] = flushed_.try_emplace(device, false);
        if (fresh) at->second = sys::SyncFileSystem(folder);
        return at->second;
    }

private:
    std::map<uint64_t, bool> flushed_;
};

// Makes each rewrite's folder (as `where` gives it) durable, by `flush` where the
// file system could not be flushed whole; a failure fails every rewrite that needed it.
template <class Where, class Flush>
void SyncFolders(const std::vector<PendingRewrite*>& rewrites, std::vector<Outcome>& outcomes, Where where, Flush flush) {
    FileSystems systems;
    std::map<std::string, std::string> errors;
    ForEachGood(rewrites, outcomes, [&](size_t i) {
        const auto [device, folder] = where(*rewrites[i]);
        if (systems.Flushed(device, folder)) return;
        auto [at, fresh] = errors.try_emplace(folder);
        if (fresh) {
            try {
                flush(*rewrites[i], folder);
            } catch (const FileError& error) {
                at->second = error.what();
            }
        }
        if (!at->second.empty()) throw FileError(at->second);
    });
}

} // namespace

std::unique_ptr<PendingRewrite> PrepareRewrite(const std::string& path, const FileFormat& format, BackupFolder* backups,
                                               std::optional<FormatTally>& tally) {
    InputFile in(path, true);
    const std::string target = RealTarget(path);
    const std::string refusal = RewriteRefusal(target, in.Info());
    if (!refusal.empty()) {
        // Refused only when it would change: a formatted file that may not be written is fine.
        Verdict same(in.File());
        if (!FormatInput(in.File(), format, format.stamp, same, &tally)) throw FileError(kNulReason);
        if (same.Finish()) return nullptr;
        throw FileError(refusal);
    }

    Rewrite rewrite(in, target, backups != nullptr);
    if (!FormatInput(in.File(), format, format.stamp, rewrite, &tally)) throw FileError(kNulReason);
    if (rewrite.Finish()) return nullptr;
    // In place is not atomic: without a backup a failure halfway would lose the text.
    if (!backups && in.Info().links > 1)
        throw FileError("has other hard links: rewriting it in place needs a backup (without --no-backup)");

    auto pending = std::make_unique<PendingRewrite>();
    pending->target = target;
    pending->info = in.Info();
    pending->tally = tally;
    pending->text = rewrite.TakeTemp();
    // A file with other names is overwritten in place: it keeps all it has.
    if (in.Info().links == 1) pending->text->TakeAttributesOf(in.File(), in.Info());
    pending->text->Close();
    if (backups) {
        pending->backup = backups->Prepare(path, in);
        pending->folder = backups;
    }
    return pending;
}

std::vector<Outcome> CommitRewrites(const std::vector<PendingRewrite*>& rewrites) {
    std::vector<Outcome> outcomes(rewrites.size(), Outcome {Result::Rewritten, {}});
    for (size_t i = 0; i < rewrites.size(); ++i) outcomes[i].tally = rewrites[i]->tally;
    // 1. Backups and new texts on disk.
    FileSystems systems;
    ForEachGood(rewrites, outcomes, [&](size_t i) {
        for (TempFile* file : {rewrites[i]->text.get(), rewrites[i]->backup.copy.get()})
            if (file && !systems.Flushed(file->Device(), FolderOf(file->Path()))) file->Sync();
    });
    // 2. The backups under their names, and those names on disk.
    ForEachGood(rewrites, outcomes, [&](size_t i) {
        if (rewrites[i]->folder) rewrites[i]->folder->Publish(rewrites[i]->backup, rewrites[i]->text->Hash());
    });
    SyncFolders(
        rewrites, outcomes,
        [](const PendingRewrite& r) {
            // Without a backup (--no-backup) the file's own folder stands in: flushed in step 3 anyway.
            return r.folder ? std::pair(r.backup.copy->Device(), r.backup.folder) : std::pair(r.text->Device(), FolderOf(r.target));
        },
        [&](const PendingRewrite& r, const std::string& folder) {
            if (r.folder) r.folder->Flush(folder); // its records too
            else SyncFolder(folder);
        });
    // 3. Only now the files themselves, then their folders. A file edited since it
    // was read keeps that edit: the new text was made from the old one.
    ForEachGood(rewrites, outcomes, [&](size_t i) {
        PendingRewrite& r = *rewrites[i];
        sys::FileInfo now;
        // The change time too: a write that keeps the size and puts the modification
        // time back still sets it, and no user can set it back.
        if (!sys::Info(r.target, now) || now.id.index != r.info.id.index || now.size != r.info.size ||
            now.modified != r.info.modified || now.changed != r.info.changed)
            throw FileError("the file changed while it was formatted: left untouched");
        if (r.info.links > 1) OverwriteInPlace(r.target, r.info, *r.text);
        else {
            r.text->RenameOver();
            ReplacedFiles::Record(r.text->Id(), r.info.id);
        }
    });
    SyncFolders(
        rewrites, outcomes, [](const PendingRewrite& r) { return std::pair(r.text->Device(), FolderOf(r.target)); },
        [](const PendingRewrite&, const std::string& folder) { SyncFolder(folder); });
    return outcomes;
}
