#pragma once
// One .editorconfig read by us, and the style its sections give a file, so that a
// tree costs one read per file of settings instead of one library call per source
// file (which reads every .editorconfig above and compiles every section anew).
//
// Only a "plain" file is read here: comment lines, section lines and key = value
// lines without an inline comment, and sections made of literals, *, **, ?, /**/
// and {a,b} alternatives. Anything else (brackets, escapes, {single}, {n..m}, a
// malformed line) leaves the file to libeditorconfig, whose answers these agree with.
#include "EditorConfig.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// indent_style, indent_size, tab_width, end_of_line: the rest is not ours.
inline constexpr const char* kKeys[] = {"indent_style", "indent_size", "tab_width", "end_of_line"};

struct EditorConfigFile {
    struct Section {
        // The section as alternatives of flat patterns, each matched against the
        // path below the file's folder (its "**/" or "/" prefix applied).
        std::vector<std::string> patterns;
        // The keys that matter here, as kKeys numbers them, and their values.
        std::vector<std::pair<int, std::string>> properties;
    };
    bool root = false;
    bool plain = true;
    std::vector<Section> sections;
};

EditorConfigFile ParseEditorConfig(std::string_view bytes);

// Whether one flat pattern matches `path` (the part below the file's folder,
// starting with '/'). In a flat pattern '\1' stands for *, '\2' for **, '\3' for
// ?, and '\4' for /**/.
bool FlatPatternMatches(std::string_view pattern, std::string_view path);

// The files that govern a file, from the farthest to the nearest, each with its
// folder (no trailing '/'; "" for the top folder).
using EditorConfigChain = std::vector<std::pair<std::string, const EditorConfigFile*>>;
FileStyle StyleFromChain(const EditorConfigChain& chain, std::string_view fullPath);
