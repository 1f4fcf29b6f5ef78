/*
 * Tests the FileOps helpers in a temporary folder. CreateDir fails on a folder that already
 * exists. FileExists is true only for files. DeleteFile refuses read-only files, folders and
 * missing paths. CopyFileA copies bytes and mode, and refuses an existing target when its third
 * argument is true.
 */
#include "FileOps.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(FileOps, CreateDirAndFileExists) {
    TempDir dir;
    EXPECT_TRUE(CreateDir(dir.Path("backup")));
    EXPECT_FALSE(CreateDir(dir.Path("backup")));
    // A folder does not count as an existing file.
    EXPECT_FALSE(FileExists(dir.Path("backup")));
    dir.Write("a.c", "x");
    EXPECT_TRUE(FileExists(dir.Path("a.c")));
    EXPECT_FALSE(FileExists(dir.Path("b.c")));
}

TEST(FileOps, DeleteRefusesReadOnlyFilesAndFolders) {
    TempDir dir;
    std::string path = dir.Write("ro.c", "keep");
    ::chmod(path.c_str(), 0444);
    // Deletion fails while the file is read-only, and the content must survive untouched.
    EXPECT_FALSE(DeleteFile(path));
    EXPECT_EQ("keep", dir.Read("ro.c"));
    ::chmod(path.c_str(), 0644);
    EXPECT_TRUE(DeleteFile(path));
    EXPECT_FALSE(FileExists(path));
    EXPECT_FALSE(DeleteFile(path));
    CreateDir(dir.Path("sub"));
    EXPECT_FALSE(DeleteFile(dir.Path("sub")));
}

TEST(FileOps, CopyKeepsBytesAndModeAndReplaces) {
    TempDir dir;
    // CR, NUL and a 0xff byte check a byte-exact copy; the length 6 is given because the literal
    // holds a NUL.
    std::string bytes("a\r\n\0b\xff", 6);
    std::string from = dir.Write("a.c", bytes);
    ::chmod(from.c_str(), 0640);
    std::string to = dir.Write("b.c", "old");
    // With false, the existing "old" b.c is replaced.
    EXPECT_TRUE(CopyFileA(from, to, false));
    EXPECT_EQ(bytes, dir.Read("b.c"));
#ifndef _WIN32 // Windows has no permission bits beyond read-only
    struct stat info {};
    ::stat(to.c_str(), &info);
    EXPECT_EQ(0640u, info.st_mode & 0777);
#endif
    // With true, the now-existing b.c makes the copy fail.
    EXPECT_FALSE(CopyFileA(from, to, true));
    EXPECT_FALSE(CopyFileA(dir.Path("missing.c"), dir.Path("c.c"), false));
    EXPECT_FALSE(FileExists(dir.Path("c.c")));
    // A target whose folder is missing fails as well.
    EXPECT_FALSE(CopyFileA(from, dir.Path("nodir/c.c"), false));
    EXPECT_TRUE(CopyFileA(from, dir.Path("d.c"), true));
    EXPECT_EQ(bytes, dir.Read("d.c"));
    // Nothing but the copies is left behind.
    int files = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(dir.Root())) ++files;
    // Three entries remain, a.c, b.c and d.c; the failed copies left no c.c and no other file.
    EXPECT_EQ(3, files);
}

} // namespace
