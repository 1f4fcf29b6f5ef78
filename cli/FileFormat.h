#pragma once
// How one file is formatted: its .editorconfig below what the command line says.
#include "EditorConfig.h"
#include "FileWalk.h"
#include "Options.h"

#include <atomic>

class FileFormats {
public:
    explicit FileFormats(const Options& options) : options_(options) {}
    // Raises FileError for a malformed or unusable .editorconfig.
    FileFormat For(const Target& target);

private:
    const Options& options_;
    EditorConfig editorConfig_;
    std::atomic<bool> toldTabs_ {false};
};
