// The backup records: every name survives a line, a line that is not ours is
// skipped, and runs sort by their start.
#include "Manifest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Each name holds a character a tab-separated line could not carry raw; it must come back byte for
// byte.
TEST(Manifest, EveryNameSurvivesItsLine) {
    const std::string run = "20261216T175156.123456Z-4242";
    const std::vector<std::string> names = {"x.c",          "tab\there.c",   "new\nline.c",     "quo\"te.c", "back\\slash.c",
                                            "\"lead.c",      "ctl\x01\x7f.c", "\xe4\xb8\xad.c", "cr\r.c"};
    for (const std::string& name : names) {
        // Fields in order: run id, absolute path, backup name, size, hash.
        const ManifestEntry entry {run, "/work/src/" + name, "2026.12.16.17.51.56" + name, 1234, 0x0123456789abcdefull};
        const std::string line = BackupLine(entry);
        ASSERT_TRUE(line.ends_with('\n'));
        // One newline, the final one, and five tabs mean six fields, so tabs and newlines inside
        // the path and name must be escaped.
        EXPECT_EQ(1u, std::count(line.begin(), line.end(), '\n')) << line;
        EXPECT_EQ(5, std::count(line.begin(), line.end(), '\t')) << line;
        // ParseManifestLine takes a line without its final newline.
        const std::optional<ManifestLine> parsed = ParseManifestLine(line.substr(0, line.size() - 1));
        ASSERT_TRUE(parsed) << line;
        EXPECT_FALSE(parsed->undone);
        EXPECT_EQ(entry.run, parsed->entry.run);
        EXPECT_EQ(entry.path, parsed->entry.path) << line;
        EXPECT_EQ(entry.name, parsed->entry.name) << line;
        EXPECT_EQ(entry.size, parsed->entry.size);
        EXPECT_EQ(entry.hash, parsed->entry.hash);
    }
    // An undone record has just two fields: the word undone and the run id.
    const std::optional<ManifestLine> undone = ParseManifestLine("undone\t" + run);
    ASSERT_TRUE(undone);
    EXPECT_TRUE(undone->undone);
    EXPECT_EQ(run, undone->entry.run);
    EXPECT_EQ("undone\t" + run + "\n", UndoneLine(run));
}

TEST(Manifest, LinesThatAreNotOursAreSkipped) {
    // Six fields: kind, run id, absolute path, a name inside the backup folder, a decimal size and
    // exactly 16 hex digits.
    const std::string good = "backup\t20261216T175156.123456Z-4242\t/a/x.c\tx.c\t7\t0123456789abcdef";
    ASSERT_TRUE(ParseManifestLine(good));
    // Rejected: empty, commented or header text; a field short or extra; a run id of another form
    // or with no process number; a relative path; a name that climbs out or is ..; a negative
    // size; a bad hash; an unclosed quote; an unknown escape; undone with an extra field or no
    // run.
    for (const char* bad : {
             "", "# backup\t20261216T175156.123456Z-4242\t/a/x.c\tx.c\t7\t0123456789abcdef",
             "This folder holds the backup copies quolmar-indent -i made.",
             "backup\t20261216T175156.123456Z-4242\t/a/x.c\tx.c\t7",                      // a field short
             "backup\t20261216T175156.123456Z-4242\t/a/x.c\tx.c\t7\t0123456789abcdef\tx",  // one more
             "backup\t2026-12-16T17:51:56Z-4242\t/a/x.c\tx.c\t7\t0123456789abcdef",        // another run id
             "backup\t20261216T175156.123456Z-\t/a/x.c\tx.c\t7\t0123456789abcdef",
             "backup\t20261216T175156.123456Z-4242\ta/x.c\tx.c\t7\t0123456789abcdef",      // a relative path
             "backup\t20261216T175156.123456Z-4242\t/a/x.c\t../x.c\t7\t0123456789abcdef",  // out of its folder
             "backup\t20261216T175156.123456Z-4242\t/a/x.c\t..\t7\t0123456789abcdef",
             "backup\t20261216T175156.123456Z-4242\t/a/x.c\tx.c\t-7\t0123456789abcdef",
             "backup\t20261216T175156.123456Z-4242\t/a/x.c\tx.c\t7\t0123456789abcde",      // 15 digits
             "backup\t20261216T175156.123456Z-4242\t/a/x.c\tx.c\t7\t0123456789abcdeg",
             "backup\t20261216T175156.123456Z-4242\t\"/a/x.c\tx.c\t7\t0123456789abcdef",   // a quote not closed
             "backup\t20261216T175156.123456Z-4242\t\"/a/\\q.c\"\tx.c\t7\t0123456789abcdef", // no such escape
             "undone\t20261216T175156.123456Z-4242\tmore", "undone"})
        EXPECT_FALSE(ParseManifestLine(bad)) << bad;
}

TEST(Manifest, RunsSortByTheirStartThenTheirProcess) {
    // Nonsense sorts first; in the same microsecond, process ids compare as numbers (9 before 10),
    // and the time is compared before the process.
    const char* ordered[] = {"nonsense", "20261216T175156.123456Z-9", "20261216T175156.123456Z-10",
                             "20261216T175156.123457Z-1", "20261217T000000.000000Z-1"};
    // Checking every pair proves order both ways and that no id sorts before itself.
    for (size_t i = 0; i < std::size(ordered); ++i)
        for (size_t j = 0; j < std::size(ordered); ++j)
            EXPECT_EQ(i < j, RunBefore(ordered[i], ordered[j])) << ordered[i] << " " << ordered[j];
    const std::string now = NewRunId();
    EXPECT_TRUE(RunBefore(ordered[1], now)) << now;
    // The fraction and process number are dropped and the stamp is read as UTC.
    EXPECT_EQ("2026-12-16 17:51:56 UTC", RunTimeText("20261216T175156.123456Z-4242"));
    // The empty string hashes to the FNV-1a 64 offset basis.
    EXPECT_EQ(0xcbf29ce484222325ull, Fnv1a64(""));
    EXPECT_EQ(0xaf63dc4c8601ec8cull, Fnv1a64("a")); // the published FNV-1a 64 value
}

} // namespace
