#pragma once
// The settings a project's .editorconfig files give a source file, read with
// libeditorconfig.
//
// Each .editorconfig is read once. Where every file up to the top is plain (see
// EditorConfigFile.h; the usual case) the sections are matched here, per file.
// Otherwise the library answers: once per configuration and extension when every
// section of the files that govern a folder is "*" or "*.EXT" (the answer then
// depends only on the nearest folder holding one and on the name's last
// extension), and once per file where a section has another shape.
#include "LineEnd.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct EditorConfigFile;

struct FileStyle {
    std::optional<int32_t> width;   // indent_size, or tab_width when indent_size = tab
    std::optional<LineEnd> eol; // end_of_line
    bool tabs = false;              // indent_style = tab, which we do not do
    std::string error;              // not empty: "PATH:LINE: ..." of a malformed file
};

class EditorConfig {
public:
    // `readOwn` false: every answer from the library, as tests compare.
    explicit EditorConfig(bool readOwn = true) : readOwn_(readOwn) {}

    // Thread-safe. `path` may be relative to the current directory. `noneHere`: the
    // caller knows that this many folders, the file's own and those above it, hold
    // no .editorconfig.
    FileStyle For(const std::string& path, unsigned noneHere = 0);

private:
    // What one folder's own .editorconfig says about the shape of its sections.
    struct Folder {
        bool governed = false; // some .editorconfig applies here or above
        bool simple = true;    // all of those have only "*" and "*.EXT" sections
        std::string nearest;   // the nearest folder, this one or above, holding one
        std::string error;     // one of those cannot be used: the files here fail
        bool plain = true;     // every file up to the top is one we read ourselves
        std::vector<std::pair<std::string, const EditorConfigFile*>> chain; // those that govern, farthest first
        std::shared_ptr<const EditorConfigFile> own;
    };
    const Folder& FolderInfo(const std::string& folder, unsigned noneHere = 0);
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
    bool readOwn_;
};

// The name class an "*.EXT" section sees: what follows the last '.', or '/' (no
// extension, which no such section matches).
std::string ExtensionKey(std::string_view name);
// True for section names "*" and "*.EXT" / "*.{A,B}" whose EXT holds no '.' or wildcard.
bool IsSimpleSection(std::string_view section);
