#pragma once
// The record of the backups -i made, kept in the marker file of each backup
// folder so that --undo can find what a run changed and whether it still holds
// what that run wrote. One line per entry, fields separated by tabs, names
// quoted as git quotes them (so that a tab or a newline in a name cannot split
// a line or a field); lines of another kind, or that do not parse, are skipped:
//
//   backup <TAB> RUN <TAB> PATH <TAB> NAME <TAB> SIZE <TAB> HASH
//   undone <TAB> RUN
//
// RUN is the run's start in UTC and its process id ("20261216T175156.123456Z-4242"),
// PATH the absolute path of the file -i rewrote, NAME the backup's name in that
// folder, SIZE the backup's size in bytes and HASH the FNV-1a 64 hash of the
// text -i wrote, in 16 hexadecimal digits. "undone" lines sit in the top
// backup folder's marker only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// FNV-1a, 64 bits: fixed and documented, so that a record stays checkable by
// any later version. Feed the bytes piece by piece, starting from kFnvStart.
inline constexpr uint64_t kFnvStart = 0xcbf29ce484222325ull;
inline uint64_t Fnv1a64(std::string_view bytes, uint64_t hash = kFnvStart) {
    for (unsigned char c : bytes) hash = (hash ^ c) * 0x100000001b3ull;
    return hash;
}

// This run's id: now in UTC and the process id. Ids of different runs sort by
// their start (see RunBefore).
std::string NewRunId();
// Whether run a started before run b; a malformed id sorts first.
bool RunBefore(std::string_view a, std::string_view b);
// "2026-12-16 17:51:56 UTC", for messages.
std::string RunTimeText(std::string_view run);

struct ManifestEntry {
    std::string run;
    std::string path; // of the file rewritten, absolute
    std::string name; // of the backup, in the folder of the marker
    uint64_t size = 0;
    uint64_t hash = 0; // of the text written
};

struct ManifestLine {
    bool undone = false; // an "undone" line: only run is set
    ManifestEntry entry;
};

// The comment lines a new marker starts with.
std::string ManifestHeader();
// One line, with its newline.
std::string BackupLine(const ManifestEntry& entry);
std::string UndoneLine(std::string_view run);
// Nothing for a comment, an empty line, or a line that does not parse.
std::optional<ManifestLine> ParseManifestLine(std::string_view line);
