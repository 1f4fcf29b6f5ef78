#pragma once
// Names in folders: information, links, renames, folders and their entries.
#include "File.h"
#include "Process.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sys {

// Of the file a path names; with follow false, of a symbolic link itself.
bool Info(const std::string& path, FileInfo& info, bool follow = true);
bool Exists(const std::string& path);
// Whether this process may write the file (effective ids).
bool CanWrite(const std::string& path);
// The path with every symbolic link resolved; nothing on failure.
std::optional<std::string> RealPath(const std::string& path);
// Where a symbolic link points; nothing on failure.
std::optional<std::string> LinkTarget(const std::string& path);

// Renames `from` over `to`, replacing a file there in one step.
bool Rename(const std::string& from, const std::string& to);
// Gives an existing file a second name, which must not exist yet (EEXIST).
bool HardLink(const std::string& existing, const std::string& newName);
// Renames `from` to `to`, which must not exist yet (EEXIST): for file systems
// without hard links (FAT and exFAT drives).
bool RenameNoReplace(const std::string& from, const std::string& to);
// For tests: HardLink fails as on a file system without hard links (EPERM).
void ForgoHardLinksForTesting(bool forgo);
bool Remove(const std::string& path);
bool MakeFolder(const std::string& path);
// Makes a folder's entries (a rename, a new name) durable. True where the file
// system has no such thing to flush.
bool SyncFolder(const std::string& folder);
// Flushes the whole file system the folder is on; false where that is not there.
bool SyncFileSystem(const std::string& folder);

struct FolderEntry {
    std::string_view name;
    FileType type; // from the listing itself where it tells, else from the name (not followed)
};
// Calls each for every entry but "." and ".."; an entry gone meanwhile is left out.
// False when the folder cannot be read.
bool ListFolder(const std::string& folder, const std::function<void(const FolderEntry&)>& each);

// The current folder; empty on failure.
std::string CurrentFolder();

} // namespace sys
