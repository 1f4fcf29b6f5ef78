#pragma once
// From the FILE arguments to the files to work on, in order.
#include "Options.h"

#include <optional>
#include <string>
#include <vector>

struct Target {
    std::string path;
    std::string error; // not empty: reported for this path instead of working on it
    // With -i, a file named before (the same inode): done once, under the first name,
    // whose outcome this name shares.
    std::optional<size_t> sameAs;
};

// Without -r every argument is taken as it is (a folder fails when it is opened).
// With -r a folder gives the files below it named *.cpp, *.c, *.hpp or *.h (case
// counts, like the open dialog's patterns), sorted by name, folder by folder;
// symbolic links found inside are not followed, so a link loop cannot trap the
// walk. The walk never enters a backup folder: the one -i uses, one holding the
// marker -i leaves in its backup folders, or one named "backup" holding backup
// copies only (the window's). With -i a file named twice is rewritten once.
std::vector<Target> CollectTargets(const Options& options);

// *.cpp, *.c, *.hpp, *.h
bool IsSourceName(std::string_view name);
