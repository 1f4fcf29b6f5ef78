#pragma once
// The settings a project's .editorconfig files give a source file, read with
// libeditorconfig.
//
// Looked up once per configuration and name class: when every section of the files
// that govern a folder is "*" or "*.EXT" (the usual case), the answer depends only on
// which files govern it (the nearest folder holding one says that) and on the name's
// last extension, so one lookup serves a whole tree under one .editorconfig. A
// section of another shape makes every file of that folder a lookup of its own.
#include "LineEnd.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

struct FileStyle {
    std::optional<int32_t> width;   // indent_size, or tab_width when indent_size = tab
    std::optional<LineEnd> eol; // end_of_line
    bool tabs = false;              // indent_style = tab, which we do not do
    std::string error;              // not empty: "PATH:LINE: ..." of a malformed file
};

class EditorConfig {
public:
    // Thread-safe. `path` may be relative to the current directory. `noneHere`: the
    // caller knows that the file's folder holds no .editorconfig.
    FileStyle For(const std::string& path, bool noneHere = false);

private:
    // What one folder's own .editorconfig says about the shape of its sections.
    struct Folder {
        bool governed = false; // some .editorconfig applies here or above
        bool simple = true;    // all of those have only "*" and "*.EXT" sections
        std::string nearest;   // the nearest folder, this one or above, holding one
        std::string error;     // one of those cannot be used: the files here fail
    };
    const Folder& FolderInfo(const std::string& folder, bool noneHere = false);
    FileStyle Lookup(const std::string& fullPath);

    std::mutex mutex_;
    std::map<std::string, Folder> folders_;
    using Styles = std::unordered_map<std::string, FileStyle>; // by extension
    std::map<std::string, Styles> styles_;                       // by nearest
    // A folder as the paths name it ("src/", "" for the current one): its full path and
    // its entry in folders_, so that a file costs one look-up here.
    struct Given {
        std::string full;
        const Folder* info;
        Styles* styles; // of its nearest, when simple
    };
    std::unordered_map<std::string, Given> given_;
    std::string cwd_;
};

// The name class an "*.EXT" section sees: what follows the last '.', or '/' (no
// extension, which no such section matches).
std::string ExtensionKey(std::string_view name);
// True for section names "*" and "*.EXT" / "*.{A,B}" whose EXT holds no '.' or wildcard.
bool IsSimpleSection(std::string_view section);
