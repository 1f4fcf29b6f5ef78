#include "Undo.h"

#include "BackupFolder.h"
#include "FileError.h"
#include "InPlace.h"
#include "Interrupt.h"
#include "Manifest.h"
#include "ReadBuffer.h"
#include "Report.h"
#include "TempFile.h"

#include "sys/FileSystem.h"
#include "sys/Path.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <set>
#include <vector>

namespace {

// A record line longer than this is no line -i wrote.
constexpr size_t kMaxLine = 1 << 20;

struct Backup {
    ManifestEntry entry;
    std::string copy; // the backup's path
};

// What the markers below the top backup folder say: the last run's backups and
// the runs undone.
struct Records {
    std::string last;
    std::vector<Backup> backups; // of the last run
    std::set<std::string> undone;
    std::string error;           // a marker or folder that could not be read
};

// Reads one marker, line by line (markers grow with every run). False when it
// cannot be read.
bool ReadMarker(const std::string& folder, Records& records) {
    sys::File file = sys::File::Open(folder + "/" + kBackupMarker, sys::kRead | sys::kNoFollow | sys::kNonBlocking);
    sys::FileInfo info;
    if (!file || !file.Info(info)) return false;
    if (!info.IsRegular()) {
        sys::SetLastError(EINVAL);
        return false;
    }
    const auto take = [&](std::string_view line) {
        std::optional<ManifestLine> parsed = ParseManifestLine(line);
        if (!parsed) return;
        if (parsed->undone) {
            records.undone.insert(parsed->entry.run);
            return;
        }
        if (records.last != parsed->entry.run) {
            if (!records.last.empty() && !RunBefore(records.last, parsed->entry.run)) return;
            records.last = parsed->entry.run;
            records.backups.clear();
        }
        const std::string copy = folder + "/" + parsed->entry.name;
        records.backups.push_back({std::move(parsed->entry), copy});
    };
    std::string pending;
    bool overlong = false;
    const ReadBuffer buffer = MakeReadBuffer(1 << 16);
    for (;;) {
        const int64_t n = file.Read(buffer.get(), 1 << 16);
        if (n < 0) return false;
        if (n == 0) break;
        std::string_view piece(buffer.get(), static_cast<size_t>(n));
        for (size_t end; (end = piece.find('\n')) != std::string_view::npos; piece.remove_prefix(end + 1)) {
            if (!overlong) {
                pending.append(piece.substr(0, end));
                take(pending);
            }
            pending.clear();
            overlong = false;
        }
        if (!overlong) pending.append(piece);
        if (pending.size() > kMaxLine) {
            overlong = true;
            pending.clear();
        }
    }
    if (!overlong && !pending.empty()) take(pending); // a last line cut short does not parse
    return true;
}

// The top folder and every marked folder below it: each file's backup went to the
// folder of its own path, and each of those folders holds a marker.
void ReadRecords(const std::string& folder, Records& records) {
    if (sys::Exists(folder + "/" + kBackupMarker) && !ReadMarker(folder, records)) {
        records.error = folder + "/" + kBackupMarker + ": " + sys::ErrorText(sys::LastError());
        return;
    }
    std::vector<std::string> below;
    if (!sys::ListFolder(folder, [&](const sys::FolderEntry& entry) {
            if (entry.type == sys::FileType::Folder) below.emplace_back(entry.name);
        })) {
        records.error = folder + ": cannot read the folder: " + sys::ErrorText(sys::LastError());
        return;
    }
    std::sort(below.begin(), below.end());
    for (const std::string& name : below) {
        const std::string path = folder + "/" + name;
        sys::FileInfo info;
        if (!sys::Info(path + "/" + kBackupMarker, info, false)) continue; // none of ours
        ReadRecords(path, records);
        if (!records.error.empty()) return;
    }
}

enum class Fate {
    Restored,
    Before, // holds what it held before the run already
    Left,   // changed or gone since: the user's, or nothing to restore from
    Failed, // could not be restored: another --undo may, once the cause is gone
};

struct Verdict {
    Fate fate;
    std::string reason;
};

// The hash of a whole file, from its start.
bool HashOf(const sys::File& file, uint64_t& hash, uint64_t& size) {
    const ReadBuffer buffer = MakeReadBuffer(1 << 18);
    hash = kFnvStart;
    size = 0;
    for (;;) {
        const int64_t n = file.ReadAt(buffer.get(), 1 << 18, size);
        if (n < 0) return false;
        if (n == 0) return true;
        hash = Fnv1a64({buffer.get(), static_cast<size_t>(n)}, hash);
        size += static_cast<uint64_t>(n);
    }
}

bool Same(const sys::FileInfo& a, const sys::FileInfo& b) {
    return a.id == b.id && a.size == b.size && a.modified == b.modified && a.changed == b.changed;
}

// Puts one file's backup back, atomically as -i writes (a temporary file renamed
// over it, its mode, owner and attributes kept), and only while it holds the
// text the run wrote. The folders renamed in are flushed by the caller.
Verdict Restore(const Backup& backup, std::set<std::string>& folders) {
    const std::string& copyPath = backup.copy;
    const std::string itsBackup = " (its backup: " + copyPath + ")";
    const sys::File copy = sys::File::Open(copyPath, sys::kRead | sys::kNoFollow | sys::kNonBlocking);
    if (!copy && sys::LastError() == ENOENT) return {Fate::Left, "its backup " + copyPath + " is gone: left as it is"};
    sys::FileInfo copyInfo;
    if (!copy || !copy.Info(copyInfo))
        return {Fate::Failed, "cannot read its backup " + copyPath + ": " + sys::ErrorText(sys::LastError())};
    if (!copyInfo.IsRegular() || copyInfo.size != backup.entry.size)
        return {Fate::Left, "its backup " + copyPath + " is not the copy the run made: left as it is"};

    sys::FileInfo info;
    if (!sys::Info(backup.entry.path, info))
        return {sys::LastError() == ENOENT ? Fate::Left : Fate::Failed,
                (sys::LastError() == ENOENT ? std::string("gone since the run: not restored")
                                            : "cannot read the file: " + sys::ErrorText(sys::LastError())) +
                    itsBackup};
    if (!info.IsRegular()) return {Fate::Left, "no longer a regular file: left as it is" + itsBackup};
    try {
        const std::string target = RealTarget(backup.entry.path);
        const sys::File now = sys::File::Open(target, sys::kRead | sys::kNonBlocking);
        uint64_t hash = 0, size = 0;
        if (!now || !now.Info(info) || !HashOf(now, hash, size))
            return {Fate::Failed, "cannot read the file: " + sys::ErrorText(sys::LastError()) + itsBackup};
        if (hash != backup.entry.hash) {
            uint64_t before = 0, beforeSize = 0;
            if (size == copyInfo.size && HashOf(copy, before, beforeSize) && before == hash) return {Fate::Before, {}};
            return {Fate::Left, "changed since the run: left as it is" + itsBackup};
        }
        if (const std::string refusal = RewriteRefusal(target, info); !refusal.empty()) return {Fate::Failed, refusal};

        TempFile text(target, "the backup's text");
        text.CopyAll(copy);
        if (info.links == 1) text.TakeAttributesOf(now, info);
        text.Close();
        text.Sync();
        // An edit while the backup was copied wins, as it does against -i.
        sys::FileInfo still;
        if (!sys::Info(target, still) || !Same(still, info))
            return {Fate::Left, "changed while it was restored: left as it is" + itsBackup};
        if (info.links > 1) {
            OverwriteInPlace(target, info, text); // every name keeps the one file, as with -i
        } else {
            text.RenameOver();
            folders.insert(FolderOf(target));
        }
    } catch (const FileError& error) {
        return {Fate::Failed, error.what() + itsBackup};
    }
    return {Fate::Restored, {}};
}

// A path as the user knows it: from the current folder when below it.
std::string Shown(const std::string& path, const std::string& current) {
    if (current.empty()) return path;
    const std::string below = sys::Utf8Of(sys::PathOf(path).lexically_relative(sys::PathOf(current)));
    if (below.empty() || below == ".." || below.starts_with("../")) return path;
    return below;
}

std::string Files(size_t n) { return std::to_string(n) + (n == 1 ? " file" : " files"); }

} // namespace

int Undo(const Options& options) {
    // A signal takes the temporary files with it, as under -i.
    Interrupt::Guard();
    const std::string& top = options.backupDir;
    sys::FileInfo info;
    if (!sys::Info(top, info) || !info.IsFolder()) {
        ReportError("nothing to undo: there is no backup folder " + top);
        return 1;
    }
    Records records;
    ReadRecords(top, records);
    if (!records.error.empty()) {
        ReportError(records.error + ": nothing restored");
        return 2;
    }
    if (records.last.empty()) {
        ReportError("nothing to undo: " + top + " records no backup of an -i run");
        return 1;
    }
    const std::string when = RunTimeText(records.last);
    if (records.undone.contains(records.last)) {
        ReportError("nothing to undo: the last -i run (" + when + ") was undone already");
        return 1;
    }

    const std::string current = sys::CurrentFolder();
    std::sort(records.backups.begin(), records.backups.end(),
              [](const Backup& a, const Backup& b) { return a.entry.path < b.entry.path; });
    std::set<std::string> folders;
    size_t restored = 0, before = 0, left = 0, failed = 0;
    for (const Backup& backup : records.backups) {
        const Verdict verdict = Restore(backup, folders);
        switch (verdict.fate) {
        case Fate::Restored: ++restored; break;
        case Fate::Before: ++before; break;
        case Fate::Left: ++left; break;
        case Fate::Failed: ++failed; break;
        }
        if (!verdict.reason.empty()) ReportError(Shown(backup.entry.path, current) + ": " + verdict.reason);
    }
    for (const std::string& folder : folders) {
        try {
            SyncFolder(folder);
        } catch (const FileError& error) {
            ReportError(error.what());
            ++failed;
        }
    }
    // Once undone, a run stays undone; one that failed somewhere may be tried again.
    if (failed == 0) {
        const std::string marker = top + "/" + kBackupMarker;
        sys::File file = sys::File::Open(marker, sys::kWrite | sys::kAppend | sys::kCreate, 0644);
        if (!file || !file.WriteAll(UndoneLine(records.last)) || !file.Sync() || !file.Close()) {
            ReportError("cannot record the undo in " + marker + ": " + sys::ErrorText(sys::LastError()));
            ++failed;
        }
    }
    std::string summary = "undid the -i run of " + when + ": " + Files(restored) + " restored";
    if (before) summary += ", " + Files(before) + " as before it already";
    if (left) summary += ", " + Files(left) + (left == 1 ? " left as it is" : " left as they are");
    if (failed) summary += ", " + std::to_string(failed) + (failed == 1 ? " failure" : " failures");
    // Errors only with -q: every file left or failed was named above.
    if (options.verbosity != Verbosity::Quiet) ReportError(summary);
    return left || failed ? 2 : 0;
}
