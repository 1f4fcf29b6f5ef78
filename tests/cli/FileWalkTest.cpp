// The walk's order when a folder's names are more than it holds at a time: each
// further listing goes on after the last name taken, and the files come out as
// one sorted listing would give them, each once.
#include "FileWalk.h"
#include "Options.h"
#include "../core/TempDir.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

std::vector<std::string> Walk(const std::string& root) {
    std::vector<std::string> args = {"quolmar-indent", "--check", "--no-ignore", "-r", root};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    const Options options = ParseOptions(int(argv.size()), argv.data());
    TargetWalk walk(options);
    std::vector<std::string> paths;
    while (std::optional<Target> target = walk.Next()) paths.push_back(target->path + target->error);
    return paths;
}

TEST(FileWalk, AFolderListedInPiecesGivesEachFileOnceInOrder) {
    TempDir dir;
    std::vector<std::string> expected;
    auto add = [&](const std::string& folder, const std::string& name) {
        dir.Write(folder + "/" + name, "x;\n");
        expected.push_back(dir.Path(folder + "/" + name));
    };
    for (int i = 0; i < 700; ++i) add("big", "f" + std::string(size_t(i % 13), 'x') + std::to_string(i * 7919 % 700) + ".c");
    for (const char* name : {"a.c", "B.h", "_.cpp"}) add("big", name);
#ifndef _WIN32
    add("big", "\xE7\xA8\x8B.c"); // (the test's own file writing takes the ANSI code page there)
#endif
    dir.Write("big/notes.txt", "");
    add("big/sub", "z.c");
    add("big/sub", "a.c");
    std::sort(expected.begin(), expected.end() - 2);
    std::sort(expected.end() - 2, expected.end());
    for (size_t bytes : {size_t(1), size_t(40), size_t(999), size_t(4) << 20}) {
        SCOPED_TRACE(bytes);
        TargetWalk::SetFileNameBytesForTesting(bytes);
        EXPECT_EQ(Walk(dir.Path("big")), expected);
    }
    TargetWalk::SetFileNameBytesForTesting(size_t(4) << 20);
}

} // namespace
