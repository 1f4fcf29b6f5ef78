// quolmar-indent where a project meets it: git quolmar on the lines a change touched,
// the pre-commit hooks, and Vim's formatting commands.
#include "RunCli.h"

#include <filesystem>

namespace {

const char* kCommitted =
    "int first()\n{\nif (a)\nreturn 1;\nreturn 0;\n}\n\nint second()\n{\nreturn 2;\n}\n";

class GitWorkflow : public Cli {
protected:
    void SetUp() override {
        const std::string bin = std::filesystem::path(QUOLMAR_INDENT).parent_path().string();
        path_ = bin + ":" + std::getenv("PATH");
        ASSERT_EQ(0, Sh("git init -q . && git config user.email t@example.org && git config user.name T"));
        dir.Write(".git/info/exclude", ".std*\n"); // the runs' own files
    }
    // Runs a shell command in the folder, quolmar-indent and git-quolmar on PATH.
    int Sh(const std::string& command) {
        const std::string full = "cd " + Quote(dir.Root()) + " && PATH=" + Quote(path_) + " HOME=" + Quote(dir.Root()) +
                                 " GIT_CONFIG_NOSYSTEM=1 PRE_COMMIT_HOME=" + Quote(dir.Path(".stdcache")) + " " +
                                 command + " > .stdout 2> .stderr";
        int raw = std::system(full.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::string Out() { return dir.Read(".stdout"); }
    std::string Err() { return dir.Read(".stderr"); }

    std::string path_;
};

TEST_F(GitWorkflow, GitQuolmarReindentsOnlyTheChangedFunction) {
    dir.Write("m.c", kCommitted);
    ASSERT_EQ(0, Sh("git add m.c && git commit -qm one"));
    // second() rewritten, badly indented; first() stays as badly indented as it was.
    const std::string changed = "int first()\n{\nif (a)\nreturn 1;\nreturn 0;\n}\n\nint second()\n{\n"
                                "int x = 2;\nif (x)\nreturn x;\nreturn x * 2;\n}\n";
    const std::string fixed = "int first()\n{\nif (a)\nreturn 1;\nreturn 0;\n}\n\nint second()\n{\n"
                              "    int x = 2;\n    if (x)\n        return x;\n    return x * 2;\n}\n";
    dir.Write("m.c", changed);
    dir.Write("notes.txt", "if (x)\nchanged\n");

    EXPECT_EQ(1, Sh("git quolmar --check")) << Err();
    EXPECT_EQ("m.c\n", Out());
    EXPECT_EQ(1, Sh("git quolmar --diff")) << Err();
    const std::string diff = Out();
    EXPECT_EQ(0u, diff.find("--- a/m.c\n+++ b/m.c\n")) << diff;
    EXPECT_EQ(changed, dir.Read("m.c"));

    EXPECT_EQ(0, Sh("git quolmar")) << Err();
    EXPECT_EQ(fixed, dir.Read("m.c"));
    EXPECT_EQ("if (x)\nchanged\n", dir.Read("notes.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("backup")));
    EXPECT_EQ(0, Sh("git quolmar --check"));
    // The diff shown before is what was done.
    dir.Write("m.c", changed);
    dir.Write("d.patch", diff);
    EXPECT_EQ(0, Sh("git apply d.patch")) << Err();
    EXPECT_EQ(fixed, dir.Read("m.c"));
}

TEST_F(GitWorkflow, GitQuolmarStagedTakesTheStagedLines) {
    dir.Write("m.c", kCommitted);
    ASSERT_EQ(0, Sh("git add m.c && git commit -qm one"));
    const std::string staged = std::string(kCommitted) + "int third()\n{\n    return 3;\n}\n";
    dir.Write("m.c", staged);
    ASSERT_EQ(0, Sh("git add m.c"));
    EXPECT_EQ(0, Sh("git quolmar --staged --check HEAD")) << Err() << "nothing staged is misindented yet";
    dir.Write("m.c", std::string(kCommitted) + "int third()\n{\n  return 3;\n}\n");
    ASSERT_EQ(0, Sh("git add m.c"));
    dir.Write("m.c", std::string(kCommitted) + "int third()\n{\n  return 3;\n}\n// more\n");
    EXPECT_EQ(1, Sh("git quolmar --staged --check"));
    EXPECT_EQ("m.c\n", Out());
    EXPECT_EQ(2, Sh("git quolmar --staged")) << "unstaged changes in the same file";
    EXPECT_NE(std::string::npos, Err().find("m.c: has unstaged changes")) << Err();
    EXPECT_EQ(2, Sh("git quolmar no-such-commit"));
    EXPECT_NE(std::string::npos, Err().find("'no-such-commit' is not a commit")) << Err();
}

TEST_F(GitWorkflow, PreCommitTryRepoFailsListingOnlyTheBadFile) {
    std::filesystem::copy_file(QUOLMAR_SOURCE_DIR "/.pre-commit-hooks.yaml", dir.Path(".pre-commit-hooks.yaml"));
    dir.Write("good.c", "int f()\n{\n    return 0;\n}\n");
    dir.Write("bad.c", "int f()\n{\nreturn 0;\n}\n");
    ASSERT_EQ(0, Sh("git add -A && git commit -qm hooks"));
    EXPECT_EQ(1, Sh("pre-commit try-repo . quolmar-indent-check --files good.c bad.c"));
    const std::string out = Out();
    EXPECT_NE(std::string::npos, out.find("Failed")) << out << Err();
    EXPECT_NE(std::string::npos, out.find("\nbad.c\n")) << out;
    EXPECT_EQ(std::string::npos, out.find("good.c")) << out;
    // The fixing hook leaves no backup folder for git status to show.
    EXPECT_EQ(1, Sh("pre-commit try-repo . quolmar-indent --files good.c bad.c")) << "files were modified";
    EXPECT_EQ("int f()\n{\n    return 0;\n}\n", dir.Read("bad.c"));
    EXPECT_EQ(0, Sh("git status --porcelain --untracked-files=all"));
    EXPECT_EQ(" M bad.c\n", Out());
}

TEST_F(GitWorkflow, VimFormatsThroughEqualprgAndFormatprg) {
    // The README's Vim recipe, run headless.
    dir.Write(".editorconfig", "root = true\n[*.c]\nindent_size = 2\n");
    for (const char* name : {"e.c", "g.c"}) dir.Write(name, "int f()\n{\nif (a)\nb();\n}\n");
    const std::string vim = "vim -es -N -u NONE -i NONE -c 'set equalprg=quolmar-indent\\ --assume-filename=%' "
                            "-c 'set formatprg=quolmar-indent\\ --assume-filename=%' ";
    EXPECT_EQ(0, Sh(vim + "-c 'normal gg=G' -c wq e.c")) << Err();
    EXPECT_EQ("int f()\n{\n  if (a)\n    b();\n}\n", dir.Read("e.c"));
    EXPECT_EQ(0, Sh(vim + "-c 'normal gggqG' -c wq g.c")) << Err();
    EXPECT_EQ("int f()\n{\n  if (a)\n    b();\n}\n", dir.Read("g.c"));
}

} // namespace
