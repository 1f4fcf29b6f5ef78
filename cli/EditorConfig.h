#pragma once
// The settings a project's .editorconfig files give a source file, read with
// libeditorconfig.
//
// Looked up once per folder and name class: when every section of the files that
// govern a folder is "*" or "*.EXT" (the usual case), the answer depends only on the
// folder and the name's last extension, so one lookup serves all such files. A
// section of another shape makes every file of that folder a lookup of its own.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

struct FileStyle {
    std::optional<int32_t> width;   // indent_size, or tab_width when indent_size = tab
    std::optional<std::string> eol; // end_of_line as bytes
    bool tabs = false;              // indent_style = tab, which we do not do
    std::string error;              // not empty: "PATH:LINE: ..." of a malformed file
};

class EditorConfig {
public:
    // Thread-safe. `path` may be relative to the current directory.
    FileStyle For(const std::string& path);

private:
    // What one folder's own .editorconfig says about the shape of its sections.
    struct Folder {
        bool governed = false; // some .editorconfig applies here or above
        bool simple = true;    // all of those have only "*" and "*.EXT" sections
    };
    const Folder& FolderInfo(const std::string& folder);
    FileStyle Lookup(const std::string& fullPath);

    std::mutex mutex_;
    std::map<std::string, Folder> folders_;
    std::map<std::string, FileStyle> styles_; // folder + '\0' + extension
};

// The name class an "*.EXT" section sees: what follows the last '.', or '/' (no
// extension, which no such section matches).
std::string ExtensionKey(std::string_view name);
// True for section names "*" and "*.EXT" / "*.{A,B}" whose EXT holds no '.' or wildcard.
bool IsSimpleSection(std::string_view section);
