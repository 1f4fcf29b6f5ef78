// quolmar-indent -i and --check on awkward files, under signals and with nowhere to write.
#include "RunCli.h"

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <sys/xattr.h>

extern char** environ;

namespace {

const std::string kSource = "{\nx;\n}\n";
const std::string kFormatted = "{\n    x;\n}\n";
const std::string kName250 = std::string(248, 'n') + ".c";

using Awkward = Cli;

ino_t InodeOf(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_ino;
}

// Every file of each case is left as `after` says, the run's status and message are
// as given, and no temporary file is left anywhere.
TEST_F(Awkward, FilesThatMustNotBeTakenForPlainOnes) {
    struct Case {
        std::string what;
        std::function<void()> setup;
        std::vector<std::string> args;
        int status;
        std::string err;                                        // a part of standard error ("": empty)
        std::vector<std::pair<std::string, std::string>> after; // file, content
    };
    const bool root = ::geteuid() == 0;
    const std::string asNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    const auto write = [&](const std::string& name, const std::string& text) { return dir.Write(name, text); };
    const std::vector<Case> cases = {
        {"hard links: one inode, both names", [&] { ::link(write("a.c", kSource).c_str(), dir.Path("b.c").c_str()); },
         {"-i", "--no-stamp", "a.c", "b.c"}, 0, "", {{"a.c", kFormatted}, {"b.c", kFormatted}, {"backup/*", kSource}}},
        {"hard link under -r", [&] { ::link(write("t/a.c", kSource).c_str(), dir.Path("t/z.c").c_str()); },
         {"-i", "--no-stamp", "-r", "t"}, 0, "", {{"t/a.c", kFormatted}, {"t/z.c", kFormatted}, {"backup/*", kSource}}},
        {"a FIFO does not hang -i", [&] { ::mkfifo(dir.Path("p.c").c_str(), 0644); },
         {"-i", "p.c"}, 2, "p.c: not a regular file: left untouched", {}},
        {"a device under -i", [] {}, {"-i", "/dev/null"}, 2, "/dev/null: not a regular file", {}},
        {"-r never enters a backup folder the tool made elsewhere",
         [&] { write("t/a.c", kSource); Shell("cd t && $Q -i --no-stamp -r ."); write("t/a.c", kSource); },
         {"-i", "--no-stamp", "-r", "t"}, 0, "", {{"t/a.c", kFormatted}, {"t/backup/*", kSource}, {"backup/*", kSource}}},
        {"--check -r after -i -r lists no backup", [&] { write("t/b.c", kSource); Shell("cd t && $Q -i --no-stamp -r ."); },
         {"--check", "-r", "t"}, 0, "", {{"t/b.c", kFormatted}, {"t/backup/*", kSource}}},
        {"the window's backup folder (no marker)", [&] { write("t/backup/2012.02.09.06.28.15a.c", kSource); },
         {"-i", "--no-stamp", "-r", "t"}, 0, "", {{"t/backup/2012.02.09.06.28.15a.c", kSource}}},
        {"a source folder named backup", [&] { write("t/backup/a.c", kSource); write("t/backup/2012.02.09.06.28.15a.c", kSource); },
         {"-i", "--no-stamp", "-r", "t"}, 0, "", {{"t/backup/a.c", kFormatted}}},
        {"a name of 250 bytes", [&] { write(kName250, kSource); },
         {"-i", "--no-stamp", kName250}, 0, "", {{kName250, kFormatted}, {"backup/*", kSource}}},
        {"another user's 0644 file", [&] { ::chmod(dir.Root().c_str(), 0777); write("o.c", kSource); },
         {asNobody, "-i", "o.c"}, 2, "o.c: cannot write the file (Permission denied): left untouched", {{"o.c", kSource}}},
        {"another user's 0666 file is not made ours", [&] { ::chmod(dir.Root().c_str(), 0777); ::chmod(write("o.c", kSource).c_str(), 0666); },
         {asNobody, "-i", "o.c"}, 2, "o.c: owned by another user: left untouched", {{"o.c", kSource}}},
        {"a read-only file already formatted", [&] { ::chmod(write("r.c", kFormatted).c_str(), 0444); },
         {"-i", "--no-stamp", "r.c"}, 0, "", {{"r.c", kFormatted}}},
        {"a dangling --backup-dir link", [&] { write("a.c", kSource); std::filesystem::create_symlink("gone/x", dir.Path("bk")); },
         {"-i", "--backup-dir=bk", "a.c"}, 2, "a.c: the backup folder bk is a symbolic link to a missing folder", {{"a.c", kSource}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (UnderWine() && c.what == "a dangling --backup-dir link") continue; // Wine shows no host link as a link
        std::vector<std::string> args = c.args;
        shellPrefix = "timeout 20 ";
        if (args[0] == asNobody) {
            // Needs a second user to be the other one; Wine refuses a prefix it does not own.
            if (!root || UnderWine()) continue;
            shellPrefix += asNobody;
            args.erase(args.begin());
        }
        c.setup();
        args.insert(args.begin() + (args[0] == "-i" ? 1 : 0), "-q"); // errors only
        Result r = Indent(args);
        EXPECT_EQ(c.status, r.status) << r.err;
        if (c.err.empty()) {
            EXPECT_EQ("", r.err);
        } else {
            EXPECT_NE(std::string::npos, r.err.find(c.err)) << r.err;
        }
        for (const auto& [name, content] : c.after) {
            if (name.ends_with("/*")) { // the one backup in that folder
                const std::vector<std::string> backups = Listing(name.substr(0, name.size() - 2));
                ASSERT_EQ(1u, backups.size()) << name;
                EXPECT_EQ(content, dir.Read(name.substr(0, name.size() - 1) + backups[0])) << name;
                EXPECT_LE(backups[0].size(), 255u);
            } else {
                EXPECT_EQ(content, dir.Read(name)) << name;
            }
        }
        for (const std::string& file : Listing()) EXPECT_EQ(std::string::npos, file.find(".quolmar-")) << file;
        if (c.what.starts_with("hard links")) {
            EXPECT_EQ(InodeOf(dir.Path("a.c")), InodeOf(dir.Path("b.c")));
        }
        for (const auto& entry : std::filesystem::directory_iterator(dir.Root()))
            if (!entry.path().filename().string().starts_with(".std")) std::filesystem::remove_all(entry.path());
        ::chmod(dir.Root().c_str(), 0700);
    }
}

TEST_F(Awkward, CheckReadsAPipeByItsContent) {
    SKIP_ON_WINDOWS("needs /dev/stdin");
    EXPECT_EQ(0, Shell("printf '{\\r\\n    x;\\r\\n}\\r\\n' | $Q --check /dev/stdin").status);
    EXPECT_EQ(1, Shell("printf '{\\r\\nx;\\r\\n}\\r\\n' | $Q --check /dev/stdin").status);
    EXPECT_EQ(0, Shell("printf '' | $Q --check /dev/stdin").status);
}

// Standard error a pipe nobody reads any more (head, a quit pager): every message
// fails, and still every file is done and no temporary is left.
TEST_F(Awkward, InPlaceGoesOnWhenStandardErrorIsABrokenPipe) {
    dir.Write("a.c", std::string("{\n\0x;\n}\n", 8)); // refused with a message
    for (int i = 0; i < 20; ++i) dir.Write("b" + std::to_string(i) + ".c", kSource);
    int fds[2];
    ASSERT_EQ(0, ::pipe(fds));
    ::close(fds[0]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, dir.Root().c_str());
    const std::string exe = IndentProgram();
    std::vector<std::string> args = {exe, "-i", "--no-backup", "-j", "1", "-r", "."};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(0, ::posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ));
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    int status = 0;
    ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(2, WEXITSTATUS(status));
    for (int i = 0; i < 20; ++i) EXPECT_EQ(kFormatted, dir.Read("b" + std::to_string(i) + ".c")) << i;
    EXPECT_EQ(21u, Listing().size()) << testing::PrintToString(Listing());
}

// The text ends at the first NUL byte, so an endless device ends there too: every
// mode finishes at once, and a failing --diff writes no line of a diff.
TEST_F(Awkward, EndlessDevicesEndAtTheirFirstNul) {
    SKIP_ON_WINDOWS("needs /dev/zero");
    struct Case {
        std::string script;
        int status;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"$Q --check /dev/zero", 2, ""},
        {"$Q --check /dev/stdin < /dev/zero", 2, ""},
        {"$Q --diff < /dev/zero", 2, ""},
        {"$Q --diff --lines=1:3 < /dev/zero", 2, ""},
        {"$Q --lines=1:3 /dev/zero", 0, ""},
        {"{ printf '{\\nx;\\n}\\n'; head -c 9 /dev/zero; } | $Q --diff", 2, ""},
        {"{ printf '{\\nx;\\n}\\n'; cat /dev/zero; } | $Q --lines=2:2", 0, kFormatted},
    };
    for (const Case& c : cases) {
        const Result r = Shell("export Q; timeout 20 sh -c " + Quote(c.script));
        EXPECT_EQ(c.status, r.status) << c.script << r.err;
        EXPECT_EQ(c.out, r.out) << c.script;
        if (c.status) {
            EXPECT_NE(std::string::npos, r.err.find("NUL byte")) << c.script << r.err;
        }
    }
}

// --lines and --diff read line by line: a CR LF cut between two reads and lines
// longer than a read come out as the whole-file formatter gives them.
TEST_F(Awkward, LinesAndDiffAcrossReads) {
    const std::string input = "{\n" + std::string(65533, 'x') + "\r\n  y;\r\n" + std::string(200000, 'z') +
                              "\r{\n" + std::string(70000, ' ') + "w;   \n}}";
    dir.Write("f.c", input);
    const Result whole = Indent({"--no-stamp", "f.c"});
    ASSERT_EQ(0, whole.status);
    EXPECT_EQ(whole.out, Indent({"--lines=1:99", "f.c"}).out);
    EXPECT_EQ(whole.out, Shell("cat f.c | $Q --lines=1:99").out) << "through a pipe";
    const Result diff = Indent({"--diff", "f.c"});
    ASSERT_EQ(1, diff.status) << diff.err;
    EXPECT_EQ(diff.out, Shell("cat f.c | $Q --diff --assume-filename=f.c").out) << "through a pipe";
    dir.Write("d.patch", diff.out);
    ASSERT_EQ(0, Shell("git apply --whitespace=nowarn d.patch").status);
    EXPECT_EQ(whole.out, dir.Read("f.c"));
}

// --diff names the file as both git apply and patch -p1 take it from the current
// folder, whatever its name holds; a file outside that folder gets no diff.
TEST_F(Awkward, DiffNamesThatGitApplyAndPatchTake) {
    struct Case {
        std::string file; // below the folder "w", where the run starts
        std::string given; // the name on the command line; "@" stands for w's full path
        bool applies;
    };
    const std::vector<Case> cases = {
        {"plain.c", "plain.c", true},
        {"sp ace.c", "sp ace.c", true},
        {"t\tab.c", "t\tab.c", true},
        {"new\nline.c", "new\nline.c", true},
        {"q\"uote.c", "q\"uote.c", true},
        {"back\\slash.c", "back\\slash.c", true},
        {"d/deep.c", "./d//../d/deep.c", true},
        {"d/abs.c", "@/d/abs.c", true},
        {"../out.c", "../out.c", false},
        {"../abs-out.c", "@/../abs-out.c", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        // Windows names hold no tab, newline or quote, and '\\' separates.
        if (UnderWine() && c.file.find_first_of("\t\n\"\\") != std::string::npos) continue;
        std::string given = c.given;
        if (given.starts_with("@")) given = dir.Path("w") + given.substr(1);
        dir.Write("w/" + c.file, kSource);
        const Result r = Shell("cd w && $Q --diff " + Quote(given));
        if (!c.applies) {
            EXPECT_EQ(2, r.status);
            EXPECT_EQ("", r.out);
            EXPECT_NE(std::string::npos, r.err.find("outside the current folder")) << r.err;
            continue;
        }
        ASSERT_EQ(1, r.status) << r.err;
        dir.Write("d.patch", r.out);
        EXPECT_EQ(0, Shell("cd w && git apply ../d.patch").status) << r.out;
        EXPECT_EQ(kFormatted, dir.Read("w/" + c.file)) << "git apply";
        dir.Write("w/" + c.file, kSource);
        EXPECT_EQ(0, Shell("cd w && patch -s -p1 < ../d.patch").status) << r.out;
        EXPECT_EQ(kFormatted, dir.Read("w/" + c.file)) << "patch -p1";
    }
}

// An input that is the output file would be read back as it grows: refused, as cat does.
TEST_F(Awkward, InputThatIsTheOutputFileIsRefused) {
    SKIP_ON_WINDOWS("Wine's redirected standard streams tell no volume, so no file identity");
    struct Case {
        std::string script;
        int status;
        std::string a; // a.c afterwards
    };
    const std::vector<Case> cases = {
        {"$Q --no-stamp a.c >> a.c", 2, kSource},
        {"$Q --no-stamp - < a.c >> a.c", 2, kSource},
        {"$Q --no-stamp b.c a.c >> a.c", 2, kSource + "y;\n"},
        {"$Q --no-stamp a.c > a.c", 0, ""}, // the shell empties it first: nothing to read
    };
    for (const Case& c : cases) {
        dir.Write("a.c", kSource);
        dir.Write("b.c", "y;\n");
        Result r = Shell("timeout 20 " + c.script);
        EXPECT_EQ(c.status, r.status) << c.script;
        EXPECT_EQ(c.a, dir.Read("a.c")) << c.script;
        if (c.status) {
            EXPECT_NE(std::string::npos, r.err.find(": input file is output file")) << r.err;
        }
    }
}

TEST_F(Awkward, EveryFailedWriteToStandardOutputIsAnError) {
    dir.Write("bad.c", "y;  \n");
    for (const std::string args : {"--help", "--version", "--check bad.c", "--no-stamp bad.c", "-w 2 --help"}) {
        Result r = Shell("$Q " + args + " > /dev/full");
        EXPECT_EQ(2, r.status) << args;
        EXPECT_NE(std::string::npos, r.err.find("quolmar-indent: write error: No space left on device")) << args << r.err;
    }
}

// The signal comes while the temporary file is being written; afterwards the file
// holds its old bytes or its new ones, and no temporary file is left.
TEST_F(Awkward, SigtermDuringInPlaceLeavesNoTemporary) {
    SKIP_ON_WINDOWS("needs SIGTERM");
    std::string source, formatted;
    for (int i = 0; i < 3000000; ++i) source += kSource, formatted += kFormatted;
    const std::string file = dir.Write("big.c", source);
    const std::string exe = IndentProgram();
    std::vector<std::string> args = {exe, "-i", "--no-stamp", "--backup-dir=" + dir.Path("backup"), file};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(0, ::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ));

    const auto temporary = [&] {
        DIR* folder = ::opendir(dir.Root().c_str());
        bool found = false;
        while (dirent* entry = ::readdir(folder)) found |= std::string_view(entry->d_name).starts_with(".big.c.quolmar-");
        ::closedir(folder);
        return found;
    };
    int status = 0;
    bool ended = false;
    while (!temporary()) {
        if (::waitpid(pid, &status, WNOHANG) == pid) { // done before we looked: no temporary to see
            ended = true;
            break;
        }
    }
    if (!ended) {
        ::kill(pid, SIGTERM);
        ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
        EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
            << status;
    }
    EXPECT_FALSE(temporary());
    for (const std::string& name : Listing()) EXPECT_EQ(std::string::npos, name.find(".quolmar-")) << name;
    const std::string after = dir.Read("big.c");
    EXPECT_TRUE(after == source || after == formatted) << after.size();
}

// After SIGKILL the next -i in that folder removes what the killed run left; only
// temporaries of processes that are gone, and only ours.
// An edit while -i formats the file, of the same size and with the modification time
// put back, is still seen (by the change time) and kept.
TEST_F(Awkward, InPlaceKeepsAnEditThatHidesItsTime) {
    std::string source;
    for (int i = 0; i < 3000000; ++i) source += kSource;
    const std::string file = dir.Write("big.c", source);
    const std::string exe = IndentProgram();
    std::vector<std::string> args = {exe, "-i", "--no-stamp", "--backup-dir=" + dir.Path("backup"), file};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(0, ::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ));
    // Its temporary file shows that it has read the file and is formatting it.
    bool seen = false;
    int status = 0;
    while (!seen) {
        DIR* folder = ::opendir(dir.Root().c_str());
        while (dirent* entry = ::readdir(folder)) seen |= std::string_view(entry->d_name).starts_with(".big.c.quolmar-");
        ::closedir(folder);
        if (!seen && ::waitpid(pid, &status, WNOHANG) == pid) GTEST_SKIP() << "done before it could be edited";
    }
    struct stat before {};
    ASSERT_EQ(0, ::stat(file.c_str(), &before));
    const int fd = ::open(file.c_str(), O_WRONLY);
    ASSERT_EQ(1, ::pwrite(fd, "}", 1, 0));
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(0, ::futimens(fd, times));
    ::close(fd);
    ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    EXPECT_EQ("}" + source.substr(1), dir.Read("big.c"));
}

TEST_F(Awkward, TemporariesOfKilledRunsAreRemovedByTheNextOne) {
    SKIP_ON_WINDOWS("needs Linux process ids");
    pid_t gone = ::fork();
    if (gone == 0) std::_Exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::vector<std::pair<std::string, bool>> names = {
        {".a.c.quolmar-" + std::to_string(gone) + "-AbC123", false},
        {".old.c.quolmar-" + std::to_string(gone) + "-zzzzzz", false},
        {".a.c.quolmar-" + std::to_string(::getpid()) + "-AbC123", true}, // still running
        {".a.c.quolmar-AbC123", true},                                     // no pid: not known to be ours
        {"a.c.quolmar-" + std::to_string(gone) + "-AbC123", true},        // not hidden
    };
    for (const auto& [name, kept] : names) dir.Write(name, "left");
    dir.Write("a.c", kSource);
    EXPECT_EQ(0, Indent({"-i", "a.c"}).status);
    for (const auto& [name, kept] : names) EXPECT_EQ(kept, std::filesystem::exists(dir.Path(name))) << name;
}

// Extended attributes and ACLs stay with the rewritten file; the backup is only a
// copy of the bytes and never keeps a set-id bit.
TEST_F(Awkward, AttributesStayAndBackupsHaveNoSetIdBits) {
    SKIP_ON_WINDOWS("needs ACLs, extended attributes and set-id bits");
    const std::string file = dir.Write("a.c", kSource);
    if (::setxattr(file.c_str(), "user.origin", "kept", 4, 0) != 0) GTEST_SKIP() << "no user attributes here";
    // Names enough to pass the first list's room (1024 bytes) too, as many as the file system holds.
    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "user.a-name-long-enough-to-fill-the-list-" + std::to_string(i);
        if (::setxattr(file.c_str(), name.c_str(), "v", 1, 0) != 0) break;
        many.push_back(name);
    }
    ::chmod(file.c_str(), 06755);
    const bool acl = std::system(("setfacl -m u:65534:rw " + Quote(file) + " 2>/dev/null").c_str()) == 0;
    Result r = Indent({"-i", "--no-stamp", "a.c"});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(kFormatted, dir.Read("a.c"));
    char value[16] = {};
    EXPECT_EQ(4, ::getxattr(file.c_str(), "user.origin", value, sizeof value));
    EXPECT_STREQ("kept", value);
    for (const std::string& name : many) EXPECT_EQ(1, ::getxattr(file.c_str(), name.c_str(), value, sizeof value)) << name;
    if (acl) {
        Result facl = Shell("getfacl -c a.c");
        EXPECT_NE(std::string::npos, facl.out.find("user:nobody:rw-")) << facl.out;
    }
    struct stat info {};
    ::stat(file.c_str(), &info);
    EXPECT_EQ(06000u, info.st_mode & 06000);
    const std::vector<std::string> backups = Listing("backup");
    ASSERT_EQ(1u, backups.size());
    ::stat(dir.Path("backup/" + backups[0]).c_str(), &info);
    EXPECT_EQ(0u, info.st_mode & 07000);
    EXPECT_TRUE(std::filesystem::exists(dir.Path("backup/.quolmar-backups")));
}

} // namespace
