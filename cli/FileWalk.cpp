#include "FileWalk.h"

#include "Backup.h"
#include "BackupFolder.h"
#include "FileList.h"
#include "IgnoreRules.h"
#include "ReplacedFiles.h"

#include "Errors.h"
#include "sys/FileSystem.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_set>
#include <utility>

namespace {

using sys::FileId;

// Names held in one buffer, each ending in a NUL, with their offsets: a folder of a
// million files costs a few bytes per name beyond the name itself.
class Names {
public:
    bool Add(std::string_view name) {
        if (buffer_.size() + name.size() + 1 > UINT32_MAX) return false;
        starts_.push_back(static_cast<uint32_t>(buffer_.size()));
        buffer_.append(name);
        buffer_.push_back('\0');
        return true;
    }
    void Sort() {
        std::sort(starts_.begin(), starts_.end(), [this](uint32_t a, uint32_t b) { return At(a) < At(b); });
    }
    size_t Bytes() const { return buffer_.size(); }
    // Keeps only the first `count` names by name (count > 0) and gives the last of
    // them. In place: a folder listed in pieces reuses one buffer throughout.
    std::string KeepFirst(size_t count) {
        Sort();
        starts_.resize(count);
        std::string last(At(starts_.back()));
        std::sort(starts_.begin(), starts_.end()); // by place, so each moves down only
        size_t to = 0;
        for (uint32_t& start : starts_) {
            const size_t length = At(start).size() + 1;
            std::memmove(buffer_.data() + to, buffer_.data() + start, length);
            start = static_cast<uint32_t>(to);
            to += length;
        }
        buffer_.resize(to);
        return last;
    }
    // Empty, its room kept.
    void Reset() {
        buffer_.clear();
        starts_.clear();
    }
    void Clear() {
        std::string().swap(buffer_);
        std::vector<uint32_t>().swap(starts_);
    }
    size_t Size() const { return starts_.size(); }
    std::string_view operator[](size_t i) const { return At(starts_[i]); }

private:
    std::string_view At(uint32_t start) const { return std::string_view(buffer_.data() + start); }
    std::string buffer_;
    std::vector<uint32_t> starts_;
};

// One folder of the walk: its own files, sorted, then its subfolders, sorted.
// What git says of a walk's root inside a work tree: the files it does not
// ignore (tracked, or untracked and not ignored) and the folders holding them,
// relative to the root.
struct GitView {
    std::unordered_set<std::string> files;
    std::unordered_set<std::string> folders;
};

struct Folder {
    std::string path;
    std::string prefix;   // path with a slash at the end
    std::string relative; // from the walk's root: "" for the root, then "a", "a/b"
    std::string error;
    std::shared_ptr<const GitView> git; // the root's, when it lies in a git work tree
    IgnoreRules ignore;   // the folder's own .quolmarignore
    Names files;     // the next of its files by name (all of them, unless more is set)
    bool more = false; // files after the last of `files` are still to be listed
    Names folders;
    bool editorConfig = false; // the folder holds a .editorconfig
    unsigned withoutEditorConfig = 0; // this many folders, from this one up, listed without one
    bool errorTaken = false;
    size_t nextFile = 0;
    size_t nextFolder = 0;
};

// The window's backup folder has this name, and no marker.
bool IsBackupFolderName(std::string_view path) {
    while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    return path.substr(slash == std::string_view::npos ? 0 : slash + 1) == "backup";
}

constexpr const char* kIgnoreFile = ".quolmarignore";
// A real ignore file holds a few lines; a bigger one is no such file.
constexpr size_t kMaxIgnoreFile = 1 << 20;

std::string Below(std::string_view relative, std::string_view name) {
    return relative.empty() ? std::string(name) : std::string(relative) + "/" + std::string(name);
}

// Reads a folder's .quolmarignore into rules; the reason when one is there but
// cannot be used (the walk would take what it names without a word).
std::string ReadIgnoreFile(const std::string& path, IgnoreRules& rules) {
    sys::File file = sys::File::Open(path, sys::kRead | sys::kNonBlocking);
    if (!file) {
        if (sys::LastError() == ENOENT || sys::LastError() == ENOTDIR) return {};
        return path + ": cannot be read: " + sys::ErrorText(sys::LastError());
    }
    sys::FileInfo info;
    if (!file.Info(info)) return path + ": cannot be read: " + sys::ErrorText(sys::LastError());
    if (!info.IsRegular()) return path + ": not a regular file";
    std::string text;
    char buffer[1 << 14];
    for (int64_t n; (n = file.Read(buffer, sizeof buffer)) != 0;) {
        if (n < 0) return path + ": cannot be read: " + sys::ErrorText(sys::LastError());
        if (text.size() + static_cast<size_t>(n) > kMaxIgnoreFile) return path + ": larger than 1 MiB";
        text.append(buffer, static_cast<size_t>(n));
    }
    rules.AddLines(text);
    return {};
}

// The files git does not ignore below a folder, or nothing when it lies in no
// work tree (or git is not there): git itself knows its ignore rules exactly.
std::shared_ptr<const GitView> AskGit(const std::string& folder) {
    std::string listing;
    if (!sys::RunProgram({"git", "ls-files", "--cached", "--others", "--exclude-standard", "-z"}, folder, listing))
        return nullptr;
    auto view = std::make_shared<GitView>();
    for (size_t at = 0; at < listing.size();) {
        size_t end = listing.find('\0', at);
        if (end == std::string::npos) end = listing.size();
        std::string_view name(listing.data() + at, end - at);
        at = end + 1;
        if (name.empty()) continue;
        for (size_t slash = name.find('/'); slash != std::string_view::npos; slash = name.find('/', slash + 1))
            view->folders.emplace(name.substr(0, slash));
        view->files.emplace(name);
    }
    return view;
}

// A name to start from: a FILE argument, or one from a --files-from list.
struct Entry {
    std::string path;
    std::string error; // of the list itself
    bool listed;
};

void AddList(const Options& options, const std::string& list, std::vector<Entry>& entries) {
    const std::string name = list == "-" ? std::string("standard input (--files-from)") : list;
    std::vector<std::string> names;
    try {
        if (auto error = ParseFileList(ReadFileList(list), options.nulSeparated, names))
            return entries.push_back({name, *error, true});
    } catch (const FileError& error) {
        return entries.push_back({name, error.what(), true});
    }
    for (std::string& path : names) entries.push_back({std::move(path), {}, true});
}

// A folder's file names are held at most this many bytes at a time: a larger
// folder is listed again for the names after the last one taken, so a folder of a
// million files costs a few megabytes, not its whole listing.
size_t fileNameBytes = size_t(4) << 20;

} // namespace

void TargetWalk::SetFileNameBytesForTesting(size_t bytes) { fileNameBytes = bytes; }

struct TargetWalk::State {
    const Options& options;
    std::vector<Entry> entries;
    size_t nextEntry = 0;
    std::vector<std::unique_ptr<Folder>> folders; // the folders being walked, outermost first
    FileId skip {};
    size_t count = 0; // targets given so far
    // The first target of each file that a later name may reach. With one name to
    // start from, only hard links can: files of one link need no entry.
    std::map<FileId, size_t> seen;
    bool trackAll = false;
    bool standardInput = false; // no names at all: standard input alone

    explicit State(const Options& o) : options(o) {}

    // A listed file is taken as a walk would take it: lists such as git ls-files name
    // every file of a project.
    bool Listed(const std::string& path) const {
        const size_t slash = path.rfind('/');
        std::string_view relative = path;
        while (relative.starts_with("./")) relative.remove_prefix(2);
        return options.selection.Takes(slash == std::string::npos ? path : path.substr(slash + 1)) &&
               !options.selection.Excludes(relative, false);
    }

    Target Make(std::string path) {
        Target target {std::move(path), {}, {}};
        if (options.mode == Mode::InPlace) {
            sys::FileInfo info;
            if (sys::Info(target.path, info) && info.IsRegular() && (trackAll || info.links > 1)) {
                // A file this run has replaced already is still the file it read.
                auto [at, fresh] = seen.try_emplace(ReplacedFiles::Original(info.id), count);
                if (fresh) target.shared = true;
                else target.sameAs = at->second;
            }
        }
        return target;
    }

    // A folder given to -r: the start of a walk of its own.
    void EnterRoot(std::string path) {
        auto folder = std::make_unique<Folder>();
        folder->path = std::move(path);
        if (options.useIgnoreFiles) folder->git = AskGit(folder->path);
        folders.push_back(std::move(folder));
        Read(*folders.back(), nullptr);
    }

    void Enter(const Folder& parent, std::string_view name) {
        auto folder = std::make_unique<Folder>();
        folder->path = parent.prefix + std::string(name);
        folder->relative = Below(parent.relative, name);
        folder->git = parent.git;
        folders.push_back(std::move(folder));
        Read(*folders.back(), &parent);
    }

    // Whether the walk leaves out an entry of the folder on top: --exclude from the
    // root, then the .quolmarignore files of the folders down to it (the nearest
    // one's last matching line wins), then git.
    bool Skips(std::string_view relative, bool isFolder) const {
        if (options.selection.Excludes(relative, isFolder)) return true;
        IgnoreRules::Verdict verdict = IgnoreRules::Verdict::None;
        for (const auto& folder : folders) {
            if (folder->ignore.Empty()) continue;
            const std::string_view below = folder->relative.empty() ? relative : relative.substr(folder->relative.size() + 1);
            const IgnoreRules::Verdict here = folder->ignore.Match(below, isFolder);
            if (here != IgnoreRules::Verdict::None) verdict = here;
        }
        if (verdict == IgnoreRules::Verdict::Ignored) return true;
        const GitView* git = folders.back()->git.get();
        return git && !(isFolder ? git->folders : git->files).contains(std::string(relative));
    }

    // Reads one folder. The entry's type comes from the folder itself where the
    // file system gives it: a stat per file would cost as much as formatting a
    // small one.
    void Read(Folder& folder, const Folder* parent) {
        folder.prefix = folder.path.ends_with('/') ? folder.path : folder.path + "/";
        if (options.useIgnoreFiles) {
            folder.error = ReadIgnoreFile(folder.prefix + kIgnoreFile, folder.ignore);
            if (!folder.error.empty()) return;
        }
        List(folder, nullptr);
        if (!folder.error.empty()) return;
        folder.folders.Sort();
        if (!folder.editorConfig) folder.withoutEditorConfig = 1 + (parent ? parent->withoutEditorConfig : 0);
    }

    // Lists the folder's files after `after` (all of them when null; then also its
    // subfolders and what tells a backup folder), as many as fileNameBytes hold:
    // the first ones by name, `more` set when others follow.
    void List(Folder& folder, const std::string* after) {
        const Selection& selection = options.selection;
        const std::string& prefix = folder.prefix;
        const bool first = after == nullptr;
        bool marked = false, backupNames = false, otherNames = false, full = false;
        std::string path, relative, bound; // bound: the last name kept once some were let go
        folder.files.Reset();
        folder.more = false;
        auto take = [&](std::string_view name) {
            full |= !folder.files.Add(name);
            if (folder.files.Bytes() <= fileNameBytes || folder.files.Size() < 2) return;
            bound = folder.files.KeepFirst(folder.files.Size() / 2);
            folder.more = true;
        };
        const bool listed = sys::ListFolder(folder.path, [&](const sys::FolderEntry& entry) {
            const std::string_view name = entry.name;
            if (entry.type == sys::FileType::Folder) {
                // Hidden folders hold a tool's own state (.git, .cache), never the sources.
                if (!first || IsHiddenName(name)) return;
                relative = Below(folder.relative, name);
                if (Skips(relative, true)) return;
                if (skip != FileId {}) {
                    sys::FileInfo info;
                    if (sys::Info(path.assign(prefix).append(name), info, false) && skip == info.id) return;
                }
                full |= !folder.folders.Add(name);
                return;
            }
            if (first) {
                if (name == kBackupMarker) marked = true;
                if (name == ".editorconfig") folder.editorConfig = true;
                (IsBackupName(name) ? backupNames : otherNames) = true;
            }
            // Taken by a listing before, or after the names this one keeps.
            if ((after && name <= *after) || (folder.more && name > bound)) return;
            if (entry.type != sys::FileType::Regular || !selection.Takes(name)) return;
            relative = Below(folder.relative, name);
            if (!Skips(relative, false)) take(name);
        });
        auto giveUp = [&](std::string error) {
            folder.error = std::move(error);
            folder.errorTaken = folder.error.empty();
            folder.files.Clear();
            folder.folders.Clear();
            folder.more = false;
        };
        if (!listed) return giveUp("cannot read the folder: " + sys::ErrorText(sys::LastError()));
        // Backups are copies of old texts: formatting them would lose the very text they keep.
        if (first && (marked || (IsBackupFolderName(folder.path) && backupNames && !otherNames))) return giveUp({});
        if (full) return giveUp("cannot read the folder: too many names");
        folder.files.Sort();
        folder.nextFile = 0;
    }

    std::optional<Target> Step() {
        for (;;) {
            if (!folders.empty()) {
                Folder& folder = *folders.back();
                if (!folder.errorTaken) {
                    folder.errorTaken = true;
                    if (!folder.error.empty()) return Target {folder.path, folder.error, {}};
                }
                if (folder.nextFile < folder.files.Size()) {
                    Target target = Make(folder.prefix + std::string(folder.files[folder.nextFile++]));
                    target.noEditorConfigHere = folder.withoutEditorConfig;
                    return target;
                }
                if (folder.more) { // the next of its files, by name, from a new listing
                    const std::string last(folder.files[folder.files.Size() - 1]);
                    List(folder, &last);
                    continue;
                }
                if (folder.nextFolder < folder.folders.Size()) {
                    Enter(folder, folder.folders[folder.nextFolder++]);
                    continue;
                }
                folders.pop_back();
                continue;
            }
            if (std::exchange(standardInput, false)) return Target {"-", {}, {}};
            if (nextEntry == entries.size()) return std::nullopt;
            Entry entry = std::move(entries[nextEntry]);
            std::string().swap(entries[nextEntry++].path);
            sys::FileInfo info;
            if (!entry.error.empty()) return Target {entry.path, entry.error, {}};
            if (options.recursive && entry.path != "-" && sys::Info(entry.path, info) && info.IsFolder()) {
                EnterRoot(std::move(entry.path));
                continue;
            }
            if (!entry.listed || Listed(entry.path)) return Make(std::move(entry.path));
            // Skipped for its name; a name that names nothing is a wrong list, though.
            if (!sys::Info(entry.path, info, false)) return Target {entry.path, sys::ErrorText(sys::LastError()), {}};
        }
    }
};

TargetWalk::TargetWalk(const Options& options) : state_(std::make_unique<State>(options)) {
    State& s = *state_;
    sys::FileInfo info;
    if (options.mode == Mode::InPlace && sys::Info(options.backupDir, info)) s.skip = info.id;
    s.standardInput = options.files.empty() && options.filesFrom.empty();
    for (const std::string& file : options.files) s.entries.push_back({file, {}, false});
    for (const std::string& list : options.filesFrom) AddList(options, list, s.entries);
    // Two names to start from may reach the same file (a FILE named twice, a folder
    // and a file inside it): then every file is remembered.
    s.trackAll = s.entries.size() > 1;
}

TargetWalk::~TargetWalk() = default;

std::optional<Target> TargetWalk::Next() {
    std::optional<Target> target = state_->Step();
    if (target) ++state_->count;
    return target;
}
