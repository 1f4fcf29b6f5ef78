#include "FileWalk.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace {

using FileId = std::pair<dev_t, ino_t>;

class Walk {
public:
    Walk(const Options& options, std::vector<Target>& out) : options_(options), out_(out) {
        struct stat info {};
        if (options.mode == Mode::InPlace && ::stat(options.backupDir.c_str(), &info) == 0)
            skip_ = FileId {info.st_dev, info.st_ino};
    }

    void Argument(const std::string& path) {
        struct stat info {};
        if (options_.recursive && path != "-" && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            Folder(path);
        else
            Add(path);
    }

private:
    void Add(const std::string& path) {
        if (options_.mode == Mode::InPlace) {
            struct stat info {};
            if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                !seen_.insert({info.st_dev, info.st_ino}).second)
                return;
        }
        out_.push_back({path, {}});
    }

    void Folder(const std::string& path) {
        DIR* dir = ::opendir(path.c_str());
        if (!dir) {
            out_.push_back({path, std::string("cannot read the folder: ") + std::strerror(errno)});
            return;
        }
        std::vector<std::string> files, folders;
        while (dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            const std::string child = (path.ends_with('/') ? path : path + "/") + name;
            struct stat info {};
            if (::lstat(child.c_str(), &info) != 0) continue; // gone meanwhile
            if (S_ISDIR(info.st_mode)) {
                if (skip_ != FileId {info.st_dev, info.st_ino}) folders.push_back(child);
            } else if (S_ISREG(info.st_mode) && IsSourceName(name)) {
                files.push_back(child);
            }
        }
        ::closedir(dir);
        std::sort(files.begin(), files.end());
        std::sort(folders.begin(), folders.end());
        for (const std::string& file : files) Add(file);
        for (const std::string& folder : folders) Folder(folder);
    }

    const Options& options_;
    std::vector<Target>& out_;
    FileId skip_ {0, 0};
    std::set<FileId> seen_;
};

} // namespace

bool IsSourceName(std::string_view name) {
    for (std::string_view suffix : {".cpp", ".c", ".hpp", ".h"})
        if (name.ends_with(suffix)) return true;
    return false;
}

std::vector<Target> CollectTargets(const Options& options) {
    std::vector<Target> targets;
    Walk walk(options, targets);
    if (options.files.empty()) targets.push_back({"-", {}});
    for (const std::string& path : options.files) walk.Argument(path);
    return targets;
}
