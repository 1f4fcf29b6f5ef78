/*
 * Checks how backups are named and made. BackupName joins a timestamp, an optional -N counter and
 * the file name, and shortens the result with ShortenName so it never exceeds kMaxNameBytes.
 * IsBackupName recognises names of that form. MakeBackup copies a file into an existing folder
 * under such a name and counts up instead of replacing a backup that is already there.
 */
#include "Backup.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <regex>

namespace {

// One fixed stamp for every test, so expected names can be written out in full as
// "2012.02.09.06.28.15…".
const TDateTime kWhen {2012, 2, 9, 6, 28, 15};

TEST(Backup, NameIsStampThenFileName) {
    EXPECT_EQ("2012.02.09.06.28.15main.cpp", BackupName(kWhen, "main.cpp"));
    EXPECT_EQ("2012.02.09.06.28.15-2main.cpp", BackupName(kWhen, "main.cpp", 2));
}

// A name that fits is kept whole; a longer one keeps the stamp, its start, a hash and the extension.
TEST(Backup, NamesNearTheLimitAreShortenedToFit) {
    // 246 'a's plus ".cpp" make 250 bytes; with the 19-byte stamp in front that is too long, so
    // the name must be cut down to exactly kMaxNameBytes.
    const std::string n250 = std::string(246, 'a') + ".cpp";
    const std::string longName = BackupName(kWhen, n250);
    EXPECT_EQ(kMaxNameBytes, longName.size());
    EXPECT_EQ(0u, longName.rfind("2012.02.09.06.28.15aaaa", 0));
    EXPECT_TRUE(std::regex_match(longName, std::regex(R"(2012\.02\.09\.06\.28\.15a+~[0-9a-f]{8}\.cpp)"))) << longName;
    // A -27 counter makes the stamp longer, yet the result still lands exactly on the limit
    // because the kept start of the name gives way.
    EXPECT_EQ(kMaxNameBytes, BackupName(kWhen, n250, 27).size());
    EXPECT_NE(longName, BackupName(kWhen, std::string(245, 'a') + "b.cpp")); // the hash tells them apart
    // 236 bytes plus the 19-byte stamp still fit, so this name comes back whole, with no '~' and
    // no hash.
    EXPECT_EQ("2012.02.09.06.28.15" + std::string(236, 'a'), BackupName(kWhen, std::string(236, 'a')));

    struct Case {
        std::string name;
        size_t limit;
        bool extension;
        std::string expected; // ######## stands for the hash
    };
    // Worked example: with a limit of 13, "~" plus 8 hash digits plus ".c" take 11 bytes, leaving
    // "ab". With no extension kept, the 9 bytes of "~" and hash leave room for "abcd".
    const std::vector<Case> cases = {
        {"main.c", 6, true, "main.c"},
        {"abcdefghijkl.c", 13, true, "ab~########.c"},
        {"abcdefghijkl.c", 13, false, "abcd~########"},
        {"abcdefgh." + std::string(40, 'x'), 20, true, "abcdefgh.xx~########"}, // that long is no extension
        {"\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD\xE6\x96\x87.c", 13, true, "~########.c"}, // no half character
    };
    // Each result must fit its limit. Names without '~' must match exactly; the others are
    // compared around the hash.
    for (const Case& c : cases) {
        const std::string got = ShortenName(c.name, c.limit, c.extension);
        EXPECT_LE(got.size(), c.limit) << c.name;
        if (c.expected.find('~') == std::string::npos) {
            EXPECT_EQ(c.expected, got);
            continue;
        }
        // The text before '~' and the text after '~' plus its 8 hex digits (hence +9) must match;
        // the hash value itself is not checked.
        EXPECT_EQ(c.expected.substr(0, c.expected.find('~')), got.substr(0, got.find('~'))) << c.name;
        EXPECT_EQ(c.expected.substr(c.expected.find('~') + 9), got.substr(got.find('~') + 9)) << c.name;
    }
}

// A name counts as a backup only with all six dot-separated stamp fields and at least one
// character after the stamp.
TEST(Backup, BackupNamesAreRecognised) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"2012.02.09.06.28.15main.cpp", true},
        {"2012.02.09.06.28.15-2main.cpp", true},
        {"2012.02.09.06.28.15-main.cpp", true}, // a name may start with "-"
        {BackupName(kWhen, std::string(300, 'x') + ".h"), true},
        {"2012.02.09.06.28.15", false},
        {"2012.02.09.06.28.15-2", true}, // the file "-2"
        {"2012.02.09.06.28main.cpp", false},
        {"2012-02-09-06-28-15main.cpp", false},
        {"main.cpp", false},
        {".quolmar-backups", false},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(expected, IsBackupName(name)) << name;
}

// a and b share the name main.cpp and get the same stamp, so they need the counters -2 and then
// -3. Every earlier backup keeps its first content.
TEST(Backup, AnExistingBackupIsNeverReplaced) {
    TempDir dir;
    std::string folder = dir.Path("backup");
    std::filesystem::create_directory(folder);
    std::string a = dir.Write("src/main.cpp", "first");
    std::string b = dir.Write("other/main.cpp", "second");
    EXPECT_EQ(folder + "/2012.02.09.06.28.15main.cpp", MakeBackup(a, folder, kWhen));
    EXPECT_EQ(folder + "/2012.02.09.06.28.15-2main.cpp", MakeBackup(b, folder, kWhen));
    dir.Write("src/main.cpp", "third");
    EXPECT_EQ(folder + "/2012.02.09.06.28.15-3main.cpp", MakeBackup(a, folder, kWhen));
    EXPECT_EQ("first", dir.Read("backup/2012.02.09.06.28.15main.cpp"));
    EXPECT_EQ("second", dir.Read("backup/2012.02.09.06.28.15-2main.cpp"));
    EXPECT_EQ("third", dir.Read("backup/2012.02.09.06.28.15-3main.cpp"));
}

// A missing source file or a missing target folder each give nullopt instead of a path.
TEST(Backup, FailsWhenTheSourceOrFolderIsMissing) {
    TempDir dir;
    std::string a = dir.Write("main.cpp", "x");
    EXPECT_EQ(std::nullopt, MakeBackup(dir.Path("gone.cpp"), dir.Root(), kWhen));
    EXPECT_EQ(std::nullopt, MakeBackup(a, dir.Path("nofolder"), kWhen));
}

} // namespace
