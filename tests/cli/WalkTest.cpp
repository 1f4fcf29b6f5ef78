// quolmar-indent -r and -j: which files a folder gives, and the same result for any job count.
#include "RunCli.h"

namespace {

using Walk = Cli;

TEST_F(Walk, RecursiveTakesExactlyTheSourceExtensions) {
    const std::vector<std::pair<std::string, bool>> names = {
        {"a.cpp", true},   {"b.c", true},     {"c.hpp", true},     {"d.h", true},
        {"i.cc", true},    {"j.hh", true},    {"n.cxx", true},     {"p.hxx", true},
        {"q.c++", true},   {"r.h++", true},   {"s.inl", true},     {"t.ipp", true},
        {"sub/e.h", true}, {"sub/deep/f.c", true},
        {"g.C", false},    {"h.CPP", false},  {"k.txt", false},    {"l.c~", false},
        {"m.h.orig", false}, {"o.Hpp", false}, {"cpp", false},     {"u.cs", false},
        {".c", false},
    };
    std::string expected;
    for (const auto& [name, taken] : names) {
        dir.Write("tree/" + name, "unformatted;  \n");
        if (taken) expected += "tree/" + name + "\n";
    }
    // Sorted by name, folder by folder: a folder's files before its subfolders.
    EXPECT_EQ("tree/a.cpp\ntree/b.c\ntree/c.hpp\ntree/d.h\ntree/i.cc\ntree/j.hh\ntree/n.cxx\ntree/p.hxx\n"
              "tree/q.c++\ntree/r.h++\ntree/s.inl\ntree/t.ipp\ntree/sub/e.h\ntree/sub/deep/f.c\n",
              expected);
    std::filesystem::create_directory(dir.Path("tree/folder.c"));
    // Wine shows a symbolic link of the host as what it points to (a loop as a folder).
    if (!UnderWine()) {
        std::filesystem::create_symlink("a.cpp", dir.Path("tree/link.c"));
        std::filesystem::create_symlink("..", dir.Path("tree/sub/loop"));
    }
    Result r = Indent({"--check", "-q", "-r", "tree"});
    EXPECT_EQ(1, r.status) << r.err;
    EXPECT_EQ("", r.err);
    EXPECT_EQ(expected, r.out);
}

TEST_F(Walk, FolderWithoutRecursiveIsAnErrorAndFilesArgumentsAreTakenAsTheyAre) {
    dir.Write("tree/a.c", "x;\n");
    dir.Write("notes.txt", "y;\n");
    Result r = Indent({"--no-stamp", "tree", "notes.txt"});
    EXPECT_EQ(2, r.status);
    EXPECT_EQ("y;\n", r.out);
    EXPECT_NE(std::string::npos, r.err.find("tree: is a folder (use -r)")) << r.err;
    EXPECT_EQ(0, Indent({"--no-stamp", "-r", "tree", "notes.txt"}).status);
}

TEST_F(Walk, InPlaceLeavesTheBackupFolderOutOfTheWalk) {
    dir.Write("a.c", "x;\n");
    EXPECT_EQ(0, Indent({"-i", "--stamp", "-r", "."}).status);
    EXPECT_EQ(1u, Listing("backup").size());
    EXPECT_EQ(0, Indent({"-i", "--stamp", "-r", "."}).status);
    EXPECT_EQ(2u, Listing("backup").size()); // a.c once more, the backup itself not
}

// Many files of every size, some bad: -j 2 and -j 4 print and report exactly what -j 1 does.
TEST_F(Walk, ParallelOutputIsTheSerialOutput) {
    std::vector<std::string> args = {"--no-stamp", "-r", "tree", "missing.c"};
    std::string body;
    for (int i = 0; i < 120; ++i) {
        body += i % 3 ? "if (x)\ny;\n" : "{\n\tcase 1:\nz;\n}\n";
        std::string name = "tree/" + std::to_string(i % 7) + "/f" + std::to_string(i) + ".c";
        dir.Write(name, i == 50 ? std::string(5 << 20, 'q') + "\n" + body : body);
    }
    std::filesystem::create_directory(dir.Path("tree/folder.c"));
    Result one = Indent({"-j", "1", "--no-stamp", "-r", "tree", "missing.c", "tree/3"});
    EXPECT_EQ(2, one.status);
    EXPECT_GT(one.out.size(), 5u << 20);
    for (const char* jobs : {"2", "4"}) {
        Result many = Indent({"-j", jobs, "--no-stamp", "-r", "tree", "missing.c", "tree/3"});
        EXPECT_EQ(one.status, many.status) << jobs;
        EXPECT_TRUE(one.out == many.out) << jobs;
        EXPECT_EQ(one.err, many.err) << jobs;
    }
}

// More files than the run keeps in flight, names that sort by their bytes (a name
// before its longer forms, '.' and digits before letters), and folders deep and wide:
// --check lists them sorted by name, folder by folder, at any job count.
TEST_F(Walk, ManyFilesComeSortedFolderByFolderAtAnyJobCount) {
    std::vector<std::string> folders = {"tree", "tree/A", "tree/a", "tree/a/b", "tree/a/b/c", "tree/a.d", "tree/a0"};
    std::string expected;
    for (const std::string& folder : folders) {
        std::vector<std::string> names;
        const int count = folder == "tree/a" ? 5000 : 7;
        for (int i = 0; i < count; ++i) names.push_back("f" + std::to_string(i * 7919 % count) + ".c");
        for (const char* name : {"a.c", "a0.c", "a.c.c", "B.c", "_.c"}) names.push_back(name);
        for (const std::string& name : names) dir.Write(folder + "/" + name, "x;  \n");
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) expected += folder + "/" + name + "\n";
    }
    for (const char* jobs : {"1", "3", "16"}) {
        Result r = Indent({"--check", "-q", "-j", jobs, "-r", "tree"});
        EXPECT_EQ(1, r.status) << jobs << r.err;
        EXPECT_EQ("", r.err) << jobs;
        EXPECT_TRUE(expected == r.out) << jobs << "\n" << r.out.substr(0, 400);
    }
}

} // namespace
