#pragma once
// From the FILE arguments to the files to work on, in order.
#include "Options.h"

#include <string>
#include <vector>

struct Target {
    std::string path;
    std::string error; // not empty: reported for this path instead of working on it
};

// Without -r every argument is taken as it is (a folder fails when it is opened).
// With -r a folder gives the files below it named *.cpp, *.c, *.hpp or *.h (case
// counts, like the open dialog's patterns), sorted by name, folder by folder;
// symbolic links found inside are not followed, so a link loop cannot trap the
// walk. With -i the backup folder is left out of the walk, and a file named twice
// is rewritten once.
std::vector<Target> CollectTargets(const Options& options);

// *.cpp, *.c, *.hpp, *.h
bool IsSourceName(std::string_view name);
