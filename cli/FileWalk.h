#pragma once
// From the FILE arguments to the files to work on, in order.
#include "Options.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct Target {
    std::string path;
    std::string error; // not empty: reported for this path instead of working on it
    // With -i, a file named before (the same inode): done once, under the first name,
    // whose outcome this name shares.
    std::optional<size_t> sameAs;
    // With -i, a later name may share this target's outcome (see sameAs).
    bool shared = false;
    // Found by -r: how many folders, from its own up, were listed by the walk and
    // hold no .editorconfig, so the lookup need not try to open one there.
    unsigned noEditorConfigHere = 0;
};

// Without -r every argument is taken as it is (a folder fails when it is opened).
// With -r a folder gives the files below it with one of the selection's extensions
// (case counts, like the open dialog's patterns) that no --exclude glob matches,
// sorted by name, folder by folder; hidden folders are not entered;
// symbolic links found inside are not followed, so a link loop cannot trap the
// walk. The walk never enters a backup folder: the one -i uses, one holding the
// marker -i leaves in its backup folders, or one named "backup" holding backup
// copies only (the window's). With -i a file named twice is rewritten once.
// The names of --files-from lists follow the FILE arguments; a listed file is
// taken when the selection takes its name, a list that cannot be read is an error
// of its own.
//
// The walk is lazy: it reads a folder only when the targets before it are taken,
// so that memory follows the depth of the tree, not the number of files; a folder
// with more file names than a few megabytes hold is listed once more for each
// further few megabytes of them.
class TargetWalk {
public:
    explicit TargetWalk(const Options& options);
    ~TargetWalk();
    TargetWalk(const TargetWalk&) = delete;
    TargetWalk& operator=(const TargetWalk&) = delete;
    // The next target, numbered from 0 in order; nothing once the walk is over.
    std::optional<Target> Next();
    // How many bytes of one folder's file names are held at a time (4 MiB).
    static void SetFileNameBytesForTesting(size_t bytes);

private:
    struct State;
    std::unique_ptr<State> state_;
};
