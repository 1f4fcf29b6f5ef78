#include "FileWalk.h"

#include "Backup.h"
#include "BackupFolder.h"
#include "FileList.h"
#include "Parallel.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <mutex>
#include <map>
#include <sys/stat.h>
#include <utility>

namespace {

using FileId = std::pair<dev_t, ino_t>;

// One folder of the walk: its own files, sorted, then its subfolders, sorted.
struct Folder {
    std::string path;
    std::string error;
    std::vector<std::string> files;
    std::vector<std::unique_ptr<Folder>> children;
    bool editorConfig = false; // the folder holds a .editorconfig
};

// The window's backup folder has this name, and no marker.
bool IsBackupFolderName(std::string_view path) {
    while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    return path.substr(slash == std::string_view::npos ? 0 : slash + 1) == "backup";
}

// Reads one folder. The entry's type comes from the folder itself where the file
// system gives it: a stat per file would cost as much as formatting a small one.
void Read(Folder& folder, FileId skip, const Selection& selection) {
    DIR* dir = ::opendir(folder.path.c_str());
    if (!dir) {
        folder.error = std::string("cannot read the folder: ") + std::strerror(errno);
        return;
    }
    const std::string prefix = folder.path.ends_with('/') ? folder.path : folder.path + "/";
    std::vector<std::string> folders;
    bool marked = false, backupNames = false, otherNames = false;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat info {};
            if (::lstat((prefix + name).c_str(), &info) != 0) continue; // gone meanwhile
            type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_LNK;
        }
        if (type == DT_DIR) {
            // Hidden folders hold a tool's own state (.git, .cache), never the sources.
            if (!IsHiddenName(name) && !selection.Excludes(prefix + name)) folders.push_back(prefix + name);
            continue;
        }
        if (name == kBackupMarker) marked = true;
        if (name == ".editorconfig") folder.editorConfig = true;
        (IsBackupName(name) ? backupNames : otherNames) = true;
        if (type == DT_REG && selection.Takes(name) && !selection.Excludes(prefix + name))
            folder.files.push_back(prefix + name);
    }
    ::closedir(dir);
    // Backups are copies of old texts: formatting them would lose the very text they keep.
    if (marked || (IsBackupFolderName(folder.path) && backupNames && !otherNames)) {
        folder.files.clear();
        return;
    }
    std::sort(folder.files.begin(), folder.files.end());
    std::sort(folders.begin(), folders.end());
    for (std::string& path : folders) {
        if (skip != FileId {0, 0}) {
            struct stat info {};
            if (::lstat(path.c_str(), &info) == 0 && skip == FileId {info.st_dev, info.st_ino}) continue;
        }
        folder.children.push_back(std::make_unique<Folder>());
        folder.children.back()->path = std::move(path);
    }
}

// Reads every folder below the roots, on `jobs` threads taking folders as they are found.
void ReadAll(const std::vector<Folder*>& roots, unsigned jobs, FileId skip, const Selection& selection) {
    std::vector<Folder*> pending(roots.begin(), roots.end());
    size_t busy = 0;
    std::mutex mutex;
    std::condition_variable changed;
    auto worker = [&](size_t) {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return !pending.empty() || busy == 0; });
            if (pending.empty()) return;
            Folder* folder = pending.back();
            pending.pop_back();
            ++busy;
            lock.unlock();
            Read(*folder, skip, selection);
            lock.lock();
            --busy;
            for (auto& child : folder->children) pending.push_back(child.get());
            changed.notify_all();
        }
    };
    RunParallel(jobs, jobs, worker);
}

class Walk {
public:
    Walk(const Options& options, std::vector<Target>& out) : options_(options), out_(out) {}

    void Run() {
        struct stat info {};
        FileId skip {0, 0};
        if (options_.mode == Mode::InPlace && ::stat(options_.backupDir.c_str(), &info) == 0)
            skip = FileId {info.st_dev, info.st_ino};
        std::vector<Entry> entries;
        for (const std::string& file : options_.files) entries.push_back({file, {}, false});
        for (const std::string& list : options_.filesFrom) AddList(list, entries);
        std::vector<std::unique_ptr<Folder>> roots(entries.size());
        std::vector<Folder*> folders;
        for (size_t i = 0; i < entries.size(); ++i) {
            const std::string& path = entries[i].path;
            if (!entries[i].error.empty()) continue;
            if (options_.recursive && path != "-" && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
                roots[i] = std::make_unique<Folder>();
                roots[i]->path = path;
                folders.push_back(roots[i].get());
            }
        }
        if (!folders.empty()) ReadAll(folders, options_.jobs ? options_.jobs : AvailableCores(), skip, options_.selection);
        for (size_t i = 0; i < entries.size(); ++i) {
            if (!entries[i].error.empty()) out_.push_back({entries[i].path, entries[i].error, {}});
            else if (roots[i]) Flatten(*roots[i]);
            else if (!entries[i].listed || Listed(entries[i].path)) Add(entries[i].path);
        }
    }

private:
    // A name to start from: a FILE argument, or one from a --files-from list.
    struct Entry {
        std::string path;
        std::string error; // of the list itself
        bool listed;
    };

    void AddList(const std::string& list, std::vector<Entry>& entries) const {
        const std::string name = list == "-" ? std::string("standard input (--files-from)") : list;
        std::vector<std::string> names;
        try {
            if (auto error = ParseFileList(ReadFileList(list), options_.nulSeparated, names))
                return entries.push_back({name, *error, true});
        } catch (const std::runtime_error& error) {
            return entries.push_back({name, error.what(), true});
        }
        for (std::string& path : names) entries.push_back({std::move(path), {}, true});
    }

    // A listed file is taken as a walk would take it: lists such as git ls-files name
    // every file of a project.
    bool Listed(const std::string& path) const {
        const size_t slash = path.rfind('/');
        return options_.selection.Takes(slash == std::string::npos ? path : path.substr(slash + 1)) &&
               !options_.selection.Excludes(path);
    }

    void Flatten(const Folder& folder) {
        if (!folder.error.empty()) out_.push_back({folder.path, folder.error, {}});
        for (const std::string& file : folder.files) {
            Add(file);
            out_.back().noEditorConfigHere = !folder.editorConfig;
        }
        for (const auto& child : folder.children) Flatten(*child);
    }

    void Add(const std::string& path) {
        Target target {path, {}, {}};
        if (options_.mode == Mode::InPlace) {
            struct stat info {};
            if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
                auto [at, fresh] = seen_.try_emplace({info.st_dev, info.st_ino}, out_.size());
                if (!fresh) target.sameAs = at->second;
            }
        }
        out_.push_back(std::move(target));
    }

    const Options& options_;
    std::vector<Target>& out_;
    std::map<FileId, size_t> seen_; // the first target of each file
};

} // namespace

std::vector<Target> CollectTargets(const Options& options) {
    std::vector<Target> targets;
    if (options.files.empty() && options.filesFrom.empty()) targets.push_back({"-", {}, {}});
    Walk(options, targets).Run();
    return targets;
}
