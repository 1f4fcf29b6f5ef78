#include "Backup.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

const TDateTime kWhen {2012, 2, 9, 6, 28, 15};

TEST(Backup, NameIsStampThenFileName) {
    EXPECT_EQ("2012.02.09.06.28.15main.cpp", BackupName(kWhen, "main.cpp"));
    EXPECT_EQ("2012.02.09.06.28.15-2main.cpp", BackupName(kWhen, "main.cpp", 2));
}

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

TEST(Backup, FailsWhenTheSourceOrFolderIsMissing) {
    TempDir dir;
    std::string a = dir.Write("main.cpp", "x");
    EXPECT_EQ(std::nullopt, MakeBackup(dir.Path("gone.cpp"), dir.Root(), kWhen));
    EXPECT_EQ(std::nullopt, MakeBackup(a, dir.Path("nofolder"), kWhen));
}

} // namespace
