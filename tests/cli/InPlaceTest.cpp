// quolmar-indent -i: backups, atomic rewrite, untouched files, failures per file.
#include "RunCli.h"

#include <fcntl.h>
#include <regex>

namespace {

const std::string kSource = "int main()\n{\nreturn 0;\n}\n";
const std::string kFormatted = "int main()\n{\n    return 0;\n}\n";

timespec ModificationTime(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mtim;
}

// An old time, so that any rewrite would show.
void MakeOld(const std::string& path) {
    timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

const std::regex kBackupName(R"(backup/(a/|b/)?\d{4}\.\d\d\.\d\d\.\d\d\.\d\d\.\d\d(-\d+)?main\.c)");

using InPlace = Cli;

TEST_F(InPlace, RewritesWithStampsAfterABackupOfTheOriginalBytes) {
    std::string file = dir.Write("main.c", kSource);
    Result r = Indent({"-i", "--stamp", "main.c"});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("", r.out);
    const std::string text = dir.Read("main.c");
    EXPECT_EQ(0u, text.rfind("//Quolmar  ", 0));
    EXPECT_TRUE(text.ends_with("\n\n" + kFormatted)) << text;

    std::vector<std::string> files = Listing();
    ASSERT_EQ(2u, files.size());
    EXPECT_TRUE(std::regex_match(files[0], std::regex(R"(backup/\d{4}\.\d\d\.\d\d\.\d\d\.\d\d\.\d\dmain\.c)"))) << files[0];
    EXPECT_EQ(kSource, dir.Read(files[0]));
    // The stamp in the file and the backup's name tell the same time, give or take a second.
    EXPECT_EQ(files[0].substr(7, 16), text.substr(text.find("\n//", text.find("\n") + 1) + 3, 16));
}

TEST_F(InPlace, NoStampIsIdempotentAndLeavesAFormattedFileUntouched) {
    std::string file = dir.Write("main.c", kSource);
    EXPECT_EQ(0, Indent({"-i", "--no-stamp", "main.c"}).status);
    EXPECT_EQ(kFormatted, dir.Read("main.c"));
    MakeOld(file);
    const timespec before = ModificationTime(file);

    Result again = Indent({"-i", "--no-stamp", "main.c"});
    EXPECT_EQ(0, again.status) << again.err;
    EXPECT_EQ(kFormatted, dir.Read("main.c"));
    EXPECT_EQ(before.tv_sec, ModificationTime(file).tv_sec);
    EXPECT_EQ(1u, Listing("backup").size()); // only the first run's backup
}

TEST_F(InPlace, UnchangedFileMakesNoBackupFolder) {
    dir.Write("main.c", kFormatted);
    EXPECT_EQ(0, Indent({"-i", "--no-stamp", "main.c"}).status);
    EXPECT_EQ(std::vector<std::string> {"main.c"}, Listing());
}

TEST_F(InPlace, BackupDirIsCreatedAndUsed) {
    dir.Write("src/main.c", kSource);
    Result r = Indent({"-i", "--no-stamp", "--backup-dir=saved/copies", "src/main.c"});
    EXPECT_EQ(0, r.status) << r.err;
    std::vector<std::string> files = Listing();
    ASSERT_EQ(2u, files.size());
    EXPECT_EQ(0u, files[0].rfind("saved/copies/", 0)) << files[0];
    EXPECT_EQ(kSource, dir.Read(files[0]));
    EXPECT_EQ("src/main.c", files[1]);
}

TEST_F(InPlace, BackupsOfTheSameNameNeverReplaceEachOther) {
    dir.Write("a/main.c", "a;\n  b;\n");
    dir.Write("b/main.c", "c;\n  d;\n");
    EXPECT_EQ(0, Indent({"-i", "--stamp", "a/main.c", "b/main.c"}).status);
    EXPECT_EQ(0, Indent({"-i", "--stamp", "a/main.c"}).status);
    std::vector<std::string> backups = Listing("backup");
    ASSERT_EQ(3u, backups.size());
    std::multiset<std::string> contents;
    for (const std::string& name : backups) {
        EXPECT_TRUE(std::regex_match("backup/" + name, kBackupName)) << name; // a/ or b/, as the file's folder
        contents.insert(dir.Read("backup/" + name));
    }
    EXPECT_EQ(1u, contents.count("a;\n  b;\n"));
    EXPECT_EQ(1u, contents.count("c;\n  d;\n"));
    // Files outside the current folder share its backup folder's top: one name, two copies.
    dir.Write("c/main.c", "e;\n  f;\n");
    dir.Write("d/main.c", "g;\n  h;\n");
    EXPECT_EQ(0, Shell("mkdir w && cd w && \"$Q\" -i --no-stamp ../c/main.c ../d/main.c").status);
    std::set<std::string> flat;
    for (const std::string& name : Listing("w/backup")) {
        EXPECT_TRUE(std::regex_match("backup/" + name, kBackupName)) << name;
        flat.insert(dir.Read("w/backup/" + name));
    }
    EXPECT_EQ(2u, flat.size());
    EXPECT_EQ(1u, flat.count("e;\n  f;\n"));
    EXPECT_EQ(1u, flat.count("g;\n  h;\n"));
}

TEST_F(InPlace, ModeIsKeptAndALinkStaysALink) {
    SKIP_ON_WINDOWS("Wine shows the host's symbolic links as plain files");
    std::string file = dir.Write("main.c", kSource);
    ::chmod(file.c_str(), 0751);
    std::filesystem::create_symlink("main.c", dir.Path("link.c"));
    Result r = Indent({"-i", "--no-stamp", "link.c"});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("link.c")));
    EXPECT_EQ(kFormatted, dir.Read("main.c"));
    EXPECT_EQ(0751u, ModeOf(file));
}

TEST_F(InPlace, AFileNamedTwiceIsRewrittenOnce) {
    dir.Write("main.c", kSource);
    EXPECT_EQ(0, Indent({"-i", "--stamp", "-j", "2", "main.c", "./main.c", "main.c"}).status);
    EXPECT_EQ(1u, Listing("backup").size());
    const std::string text = dir.Read("main.c");
    EXPECT_EQ(text.find("//Quolmar"), text.rfind("//Quolmar")); // one set of stamp lines
}

// One file reached under several names (hard links, a folder and a file in it, a
// folder named twice) is rewritten once, with one backup, at any job count.
TEST_F(InPlace, AFileReachedTwiceIsRewrittenOnce) {
    struct Case {
        std::vector<std::string> links; // hard links to tree/sub/a.c
        std::vector<std::string> args;
    };
    const std::vector<Case> cases = {
        {{"tree/b.c"}, {"-r", "tree"}},
        {{"tree/b.c", "tree/sub/deep/c.c"}, {"-r", "tree"}},
        {{}, {"-r", "tree", "tree/sub/a.c"}},
        {{}, {"tree/sub/a.c", "-r", "tree"}},
        {{}, {"-r", "tree", "tree"}},
        {{}, {"-r", "tree/sub", "tree"}},
        {{"other.c"}, {"tree/sub/a.c", "other.c"}},
        {{"tree/b.c"}, {"-r", "tree/sub", "tree/b.c"}},
    };
    for (const Case& c : cases) {
        for (const char* jobs : {"1", "3"}) {
            std::filesystem::remove_all(dir.Path("tree"));
            std::filesystem::remove_all(dir.Path("backup"));
            std::filesystem::remove_all(dir.Path("other.c"));
            dir.Write("tree/sub/a.c", kSource);
            std::filesystem::create_directories(dir.Path("tree/sub/deep"));
            for (const std::string& link : c.links)
                std::filesystem::create_hard_link(dir.Path("tree/sub/a.c"), dir.Path(link));
            std::vector<std::string> args = {"-i", "-q", "--stamp", "-j", jobs};
            args.insert(args.end(), c.args.begin(), c.args.end());
            std::string what = "-j " + std::string(jobs);
            for (const std::string& arg : c.args) what += " " + arg;
            Result r = Indent(args);
            EXPECT_EQ(0, r.status) << what << r.err;
            EXPECT_EQ("", r.err) << what;
            EXPECT_EQ(1u, Listing("backup").size()) << what;
            const std::string text = dir.Read("tree/sub/a.c");
            EXPECT_NE(std::string::npos, text.find("//Quolmar")) << what;
            EXPECT_EQ(text.find("//Quolmar"), text.rfind("//Quolmar")) << what; // one set of stamp lines
        }
    }
}

// Hundreds of files, in batches, many of one name (their backups share a second):
// each is rewritten, each original kept once under its own backup name, nothing left over.
TEST_F(InPlace, ManyFilesOfOneNameAreAllBackedUp) {
    for (int i = 0; i < 300; ++i) {
        const std::string text = "f" + std::to_string(i) + "()\n{\nreturn;\n}\n";
        dir.Write("tree/" + std::to_string(i % 6) + "/" + std::to_string(i / 6 % 5) + "/main.c", text + "a;\n");
        dir.Write("tree/" + std::to_string(i % 6) + "/f" + std::to_string(i) + ".c", text);
    }
    ASSERT_EQ(330u, Listing("tree").size()); // 30 main.c (the others wrote over them) and 300 f*.c
    std::multiset<std::string> expected;
    for (const std::string& name : Listing("tree")) expected.insert(dir.Read("tree/" + name));
    Result r = Indent({"-i", "--no-stamp", "-j", "3", "-r", "tree"});
    EXPECT_EQ(0, r.status) << r.err;
    std::multiset<std::string> backups;
    for (const std::string& name : Listing("backup")) {
        // In the mirror of the file's own folder.
        EXPECT_TRUE(std::regex_match(name, std::regex(R"(tree/\d(/\d/\d{4}(\.\d\d){5}(-\d+)?main|/\d{4}(\.\d\d){5}(-\d+)?f\d+)\.c)"))) << name;
        backups.insert(dir.Read("backup/" + name));
    }
    EXPECT_TRUE(expected == backups) << backups.size();
    for (const std::string& name : Listing("tree")) {
        EXPECT_EQ(std::string::npos, name.find(".quolmar-")) << name;
        EXPECT_EQ(std::string::npos, dir.Read("tree/" + name).find("\nreturn")) << name; // indented now
    }
}

// Each bad file is reported with its reason and left as it was; the good ones are done.
TEST_F(InPlace, BadFilesAreReportedAndUntouchedTheRestDone) {
    struct Bad {
        std::string name, reason;
    };
    const std::vector<Bad> bad = {
        {"missing.c", "No such file or directory"},
        {"folder.c", "is a folder (use -r)"},
        {"zerobyte.c", "holds a NUL byte: left untouched"}, // "nul.c" would be the NUL device on Windows
        {"readonly.c", "read-only file"},
    };
    dir.Write("good1.c", kSource);
    dir.Write("good2.c", kSource);
    std::filesystem::create_directory(dir.Path("folder.c"));
    const std::string nul("{\nx;\0\n}\n", 8);
    dir.Write("zerobyte.c", nul);
    ::chmod(dir.Write("readonly.c", kSource).c_str(), 0444);

    std::vector<std::string> args = {"-i", "--no-stamp", "good1.c"};
    for (const Bad& b : bad) args.push_back(b.name);
    args.push_back("good2.c");
    Result r = Indent(args);
    EXPECT_EQ(2, r.status);
    EXPECT_EQ(kFormatted, dir.Read("good1.c"));
    EXPECT_EQ(kFormatted, dir.Read("good2.c"));
    EXPECT_EQ(nul, dir.Read("zerobyte.c"));
    EXPECT_EQ(kSource, dir.Read("readonly.c"));
    EXPECT_EQ(2u, Listing("backup").size()); // the good ones only
    size_t at = 0;
    for (const Bad& b : bad) {
        size_t line = r.err.find("quolmar-indent: " + b.name + ": " + b.reason, at);
        EXPECT_NE(std::string::npos, line) << b.name << "\n" << r.err;
        at = line == std::string::npos ? at : line; // in argument order
    }
}

// Runs as an ordinary user: root could write into any folder.
TEST_F(InPlace, ReadOnlyFolderLeavesTheFileUntouched) {
    SKIP_ON_WINDOWS("needs folder permission bits and another user");
    if (::geteuid() == 0) {
        if (std::system("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "needs setpriv to drop root";
        shellPrefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    ::chmod(dir.Root().c_str(), 0777);
    std::string file = dir.Write("ro/main.c", kSource);
    ::chmod(file.c_str(), 0666);
    if (::geteuid() == 0) {
        ASSERT_EQ(0, ::chown(file.c_str(), 65534, 65534)); // the user's own file
    }
    ::chmod(dir.Path("ro").c_str(), 0555);
    std::filesystem::create_directory(dir.Path("backup"));
    ::chmod(dir.Path("backup").c_str(), 0777);

    Result r = Indent({"-i", "ro/main.c"});
    EXPECT_EQ(2, r.status);
    EXPECT_NE(std::string::npos, r.err.find("ro/main.c: cannot create a temporary file in ro: Permission denied")) << r.err;
    EXPECT_EQ(kSource, dir.Read("ro/main.c"));
    EXPECT_EQ(std::vector<std::string> {"ro/main.c"}, Listing());
    ::chmod(dir.Path("ro").c_str(), 0755);
}

// A write that fails half-way (here the file size limit, as a full disk would):
// no partial file, no temporary file left, the file as it was.
TEST_F(InPlace, FailedWriteLeavesNothingBehind) {
    SKIP_ON_WINDOWS("needs ulimit -f (File too large)");
    std::string big;
    while (big.size() < 8192) big += "x;\n";
    dir.Write("main.c", big);
    shellPrefix = "trap '' XFSZ; ulimit -f 4; ";
    Result r = Indent({"-i", "--stamp", "main.c"});
    EXPECT_EQ(2, r.status);
    EXPECT_NE(std::string::npos, r.err.find("main.c: cannot write the new text: File too large")) << r.err;
    EXPECT_EQ(big, dir.Read("main.c"));
    EXPECT_EQ(std::vector<std::string> {"main.c"}, Listing());
}

// A full disk, in a small file system of a private mount namespace: a file with a
// second name (rewritten in place) keeps its old bytes when its new text would not
// fit, and a full backup folder is named as such.
TEST_F(InPlace, FullDiskLeavesTheOldBytesAndNamesWhatFilledUp) {
    SKIP_ON_WINDOWS("needs a small mounted file system");
    if (std::system("unshare -rm true 2>/dev/null") != 0)
        GTEST_SKIP() << "no mount namespace to make a small file system in";
    std::string source = "{\n";
    while (source.size() < 1000000) source += std::string(36, 'a') + ";\n"; // 10% longer indented
    source += "}\n";
    dir.Write("big.c", source);
    const std::string inNamespace = "export Q; unshare -rm sh -c 'mkdir -p disk && mount -t tmpfs -o size=4m tmpfs disk && ";
    // Room for the temporary new text, not for the old text to grow as well.
    Result linked = Shell(inNamespace + "cp big.c disk/a.c && ln disk/a.c disk/b.c && "
                          "free=$(($(stat -f -c \"%a*%S\" disk))) && head -c $((free - 1120000)) /dev/zero > disk/fill && "
                          "{ \"$Q\" -i --no-stamp --backup-dir=backups disk/a.c; echo $? > rc; cmp -s big.c disk/b.c; "
                          "echo $? > same; ls -a disk > left; }'");
    EXPECT_EQ(0, linked.status) << linked.err;
    EXPECT_EQ("2\n", dir.Read("rc")) << linked.err;
    EXPECT_EQ("0\n", dir.Read("same")) << "the file was cut";
    EXPECT_NE(std::string::npos, linked.err.find("disk/a.c: no room on the disk for the new text")) << linked.err;
    EXPECT_EQ(".\n..\na.c\nb.c\nfill\n", dir.Read("left")) << "a temporary was left";

    Result backup = Shell(inNamespace + "free=$(($(stat -f -c \"%a*%S\" disk))) && "
                          "head -c $((free - 16384)) /dev/zero > disk/fill && "
                          "{ \"$Q\" -i --no-stamp --backup-dir=disk big.c; echo $? > rc; }'");
    EXPECT_EQ("2\n", dir.Read("rc")) << backup.err;
    EXPECT_NE(std::string::npos, backup.err.find("big.c: cannot write the backup copy ")) << backup.err;
    EXPECT_NE(std::string::npos, backup.err.find("big.c in disk: No space left on device")) << backup.err;
    EXPECT_EQ(source, dir.Read("big.c"));
}

} // namespace
