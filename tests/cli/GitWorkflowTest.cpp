// quolmar-indent where a project meets it: git quolmar on the lines a change touched,
// the pre-commit hooks, and Vim's formatting commands.
#include "RunCli.h"

#include <filesystem>

namespace {

// Both functions are committed unindented, so any line that is later reindented shows that it was
// counted as changed.
const char* kCommitted =
    "int first()\n{\nif (a)\nreturn 1;\nreturn 0;\n}\n\nint second()\n{\nreturn 2;\n}\n";

class GitWorkflow : public Cli {
protected:
    void SetUp() override {
        // The program's own folder goes first on PATH, so "git quolmar" finds the git-quolmar
        // built next to it.
        const std::string bin = std::filesystem::path(IndentProgram()).parent_path().string();
        path_ = bin + ":" + std::getenv("PATH");
        // A local identity is set because HOME is redirected into the folder, so no user
        // configuration supplies one for commits.
        ASSERT_EQ(0, Sh("git init -q . && git config user.email t@example.org && git config user.name T"));
        dir.Write(".git/info/exclude", ".std*\n"); // the runs' own files
    }
    // Runs a shell command in the folder, quolmar-indent and git-quolmar on PATH.
    int Sh(const std::string& command) {
        // HOME and GIT_CONFIG_NOSYSTEM keep the user's and the system's git settings out.
        // pre-commit's cache is placed under .stdcache, which the exclude pattern hides. Each call
        // overwrites .stdout and .stderr, so Out and Err read only the last command.
        const std::string full = "cd " + Quote(dir.Root()) + " && export PATH=" + Quote(path_) +
                                 " HOME=" + Quote(dir.Root()) + " GIT_CONFIG_NOSYSTEM=1 PRE_COMMIT_HOME=" +
                                 Quote(dir.Path(".stdcache")) + " && { " + command + "; } > .stdout 2> .stderr";
        // system returns a wait status; a command killed by a signal yields -1, which no expected
        // status matches.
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

    // Status 1 means misindented lines were found; --check lists the file without changing it.
    EXPECT_EQ(1, Sh("git quolmar --check")) << Err();
    EXPECT_EQ("m.c\n", Out());
    EXPECT_EQ(1, Sh("git quolmar --diff")) << Err();
    const std::string diff = Out();
    // The diff must start with the a/ and b/ headers at position 0, which git apply expects below,
    // and m.c must still be unchanged.
    EXPECT_EQ(0u, diff.find("--- a/m.c\n+++ b/m.c\n")) << diff;
    EXPECT_EQ(changed, dir.Read("m.c"));

    // Only second()'s changed lines are reindented; first() stays unindented because none of its
    // lines differ from the commit, and notes.txt is not C.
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
    // The added third() is already indented with four blanks, so the staged check against HEAD
    // finds nothing.
    EXPECT_EQ(0, Sh("git quolmar --staged --check HEAD")) << Err() << "nothing staged is misindented yet";
    dir.Write("m.c", std::string(kCommitted) + "int third()\n{\n  return 3;\n}\n");
    ASSERT_EQ(0, Sh("git add m.c"));
    // The index now holds third() indented by two blanks, while the working file also has an
    // unstaged comment line.
    dir.Write("m.c", std::string(kCommitted) + "int third()\n{\n  return 3;\n}\n// more\n");
    EXPECT_EQ(1, Sh("git quolmar --staged --check"));
    EXPECT_EQ("m.c\n", Out());
    // Status 2 is an error: the file would be fixed in the index, but its unstaged changes make
    // that refused.
    EXPECT_EQ(2, Sh("git quolmar --staged")) << "unstaged changes in the same file";
    EXPECT_NE(std::string::npos, Err().find("m.c: has unstaged changes")) << Err();
    EXPECT_EQ(2, Sh("git quolmar no-such-commit"));
    EXPECT_NE(std::string::npos, Err().find("'no-such-commit' is not a commit")) << Err();
}

// One of each: s.c changed and staged, both.c staged and changed again, new.c
// untracked, ign.c untracked but ignored.
constexpr const char* kOneOfEach = "mk s.c s; mk both.c b; git add -A; git commit -qm t; mk s.c s S; mk both.c b B; "
                                   "git add -A; mk both.c b B W; mk new.c n N; mk ign.c i; echo ign.c >.gitignore";

// One row per way a user's repository, configuration or path could lead git quolmar
// astray. Each row gets its own repository "r" in its own folder; `mk F [LINE]...`
// writes a function body of unindented lines, `has F LINE` tells that F holds LINE.
struct GitCase {
    // Names the row in SCOPED_TRACE, so a failure says which situation broke.
    const char* what;
    const char* setup; // in the repository, after a first commit of a.c
    const char* run;   // the git quolmar command, in the repository
    // The status the run must exit with: 0 clean or fixed, 1 lines found by --check or --diff, 2
    // an error.
    int status;
    const char* verify; // a shell test, in the repository
};

// With the first commit "mk a.c a b c", the setup "mk a.c A b C" changes lines A and C but not b.
// So the verify expects "    A", "    C" and an unindented b, and a joined hunk would wrongly
// reindent b.
const GitCase kGitCases[] = {
    {"a path is relative to the current folder",
     "mk s.c a; mkdir sub; mk sub/s.c a; git add -A; git commit -qm s; mk s.c b; mk sub/s.c b",
     "cd sub && git quolmar -- s.c", 0, "has s.c b && has sub/s.c '    b'"},
    {"a committed symbolic link out of the repository is left alone",
     "printf '  x;\\n' >../outside.c; ln -s ../outside.c l.c; git add l.c; git commit -qm l",
     "git quolmar HEAD~1", 0, "has ../outside.c '  x'"},
    {"diff.interHunkContext does not join hunks",
     "git config diff.interHunkContext 3; mk a.c A b C", "git quolmar", 0,
     "has a.c '    A' && has a.c b && has a.c '    C'"},
    {"a renamed file: only its changed line",
     "git mv a.c g.c; mk g.c a b c d", "git quolmar", 0, "has g.c a && has g.c c && has g.c '    d'"},
    {"a textconv driver does not shift the lines",
     "printf '*.c diff=cut\\n' >.gitattributes; git config diff.cut.textconv 'sed 1,2d'; mk a.c a b C",
     "git quolmar", 0, "has a.c a && has a.c '    C'"},
    {"an external diff tool is not run", "git config diff.external false; mk a.c a b C", "git quolmar", 0,
     "has a.c '    C'"},
    {"diff.noprefix: --check still finds the line", "git config diff.noprefix true; mk a.c a b C",
     "git quolmar --check", 1, "has a.c C"},
    {"diff.mnemonicPrefix: --check still finds the line", "git config diff.mnemonicPrefix true; mk a.c a b C",
     "git quolmar --check", 1, "true"},
    {"diff.relative from a subfolder", "git config diff.relative true; mkdir sub; mk a.c a b C",
     "cd sub && git quolmar", 0, "has a.c '    C'"},
    {"a path outside the repository is an error", "mk a.c a b C", "git quolmar --check -- ../elsewhere.c", 2,
     "true"},
    {"a merge conflict is refused, its markers untouched",
     "git checkout -qb o; mk a.c a X c; git commit -qam x; git checkout -q -; mk a.c a Y c; git commit -qam y;"
     "git merge -q o >/dev/null 2>&1; grep -q '^<<<<<<<' a.c",
     "git quolmar", 2, "has a.c X && has a.c Y"},
    {"--staged before the first commit", "git update-ref -d HEAD; git add a.c", "git quolmar --staged --check", 1,
     "true"},
    {"names with a tab, a newline, a quote and a leading dash",
     "for f in \"$(printf 't\\tb.c')\" \"$(printf 'n\\nl.c')\" 'q\"o.c' '-d.c'; do mk \"./$f\" a; done;"
     "git add -A; git commit -qm n; for f in \"$(printf 't\\tb.c')\" \"$(printf 'n\\nl.c')\" 'q\"o.c' '-d.c';"
     "do mk \"./$f\" b; done",
     "git quolmar", 0,
     "has \"$(printf 't\\tb.c')\" '    b' && has \"$(printf 'n\\nl.c')\" '    b' && has 'q\"o.c' '    b' && "
     "has ./-d.c '    b'"},
    {"an untracked file counts as wholly changed, an ignored one not; the index is left alone",
     kOneOfEach, "git quolmar", 0,
     "has new.c '    n' && has new.c '    N' && has ign.c i && has s.c s && has s.c '    S' && "
     "git show :s.c | grep -qxF 'S;' && has both.c '    B' && has both.c '    W'"},
    {"--check lists the untracked file after the changed ones", kOneOfEach, "git quolmar --check >../out", 1,
     "printf 'both.c\\ns.c\\nnew.c\\n' | cmp - ../out"},
    {"--diff takes the untracked file, and applies", kOneOfEach, "git quolmar --diff >../d.patch", 1,
     "git apply ../d.patch && has new.c '    N' && has s.c '    S' && has both.c '    W'"},
    {"--staged puts the staged-only file right in the index too, refuses the one with unstaged changes",
     kOneOfEach, "git quolmar --staged", 2,
     "has s.c '    S' && git show :s.c | grep -qxF '    S;' && git diff --quiet -- s.c && "
     "git quolmar --staged --check -- s.c && has both.c B && has both.c W && git show :both.c | grep -qxF 'B;' && "
     "has new.c n"},
    {"a commit right after --staged takes the re-indented lines", kOneOfEach,
     "git quolmar --staged -- s.c && git commit -qm s", 0,
     "git show HEAD:s.c | grep -qxF '    S;' && test -z \"$(git status --porcelain -- s.c)\""},
    {"PATHs limit the untracked files too, from the current folder", "mkdir sub; mk sub/n.c n; mk m.c m",
     "cd sub && git quolmar -- n.c", 0, "has sub/n.c '    n' && has m.c m"},
    {"an untracked symbolic link is left alone", "printf '  x;\\n' >../outside.c; ln -s ../outside.c l.c",
     "git quolmar", 0, "has ../outside.c '  x'"},
    {"the notice that indent_style = tab is not followed comes once, not once per file",
     "printf 'root = true\\n[*]\\nindent_style = tab\\n' >.editorconfig; mk a.c a b C; mk b.c B",
     "git quolmar 2>../err", 0,
     "test \"$(grep -c 'indent_style = tab' ../err)\" = 1 && has a.c '    C' && has b.c '    B'"},
};

TEST_F(GitWorkflow, GitQuolmarTouchesOnlyTheLinesAskedFor) {
    // mk writes "f()", "{", each argument with ";" and "}", one per line. has matches a whole line
    // with ";" appended, and "--" lets it search for lines that begin with a dash.
    const std::string helpers = "mk() { f=$1; shift; { printf 'f()\\n{\\n'; for l in \"$@\"; do printf '%s;\\n' \"$l\"; "
                                "done; printf '}\\n'; } > \"$f\"; }; has() { grep -qxF -- \"$2;\" \"$1\"; }; ";
    int row = 0;
    for (const GitCase& c : kGitCases) {
        SCOPED_TRACE(c.what);
        // Windows names hold no tab, newline or quote; Wine shows the host's links as files.
        if (UnderWine() && (std::string(c.what).starts_with("names with a tab") || std::string(c.what).find("symbolic link") != std::string::npos)) {
            ++row;
            continue;
        }
        // The repository is r inside the row's folder, so paths such as ../outside.c, ../out and
        // ../err land beside it without being part of it.
        const std::string folder = "row" + std::to_string(row++);
        const std::string repo = "cd " + folder + "/r && ";
        // Setup is grouped in braces after a commit of a.c; its own steps are joined by ";", so
        // only its last step's status can fail this ASSERT.
        ASSERT_EQ(0, Sh("mkdir -p " + folder + "/r && " + repo + helpers +
                        "git init -q && git config user.email t@example.org && git config user.name T && "
                        "mk a.c a b c && git add a.c && git commit -qm one && { " + c.setup + "; }"))
            << Err();
        EXPECT_EQ(c.status, Sh(repo + "{ " + c.run + "; }")) << Err();
        // Each Sh runs a new shell, so the helpers are defined again for the verify step.
        EXPECT_EQ(0, Sh(repo + helpers + c.verify)) << Out() << Err();
    }
}

TEST_F(GitWorkflow, PreCommitTryRepoFailsListingOnlyTheBadFile) {
    // The hooks file and both sources are committed before pre-commit try-repo runs against this
    // folder.
    std::filesystem::copy_file(QUOLMAR_SOURCE_DIR "/.pre-commit-hooks.yaml", dir.Path(".pre-commit-hooks.yaml"));
    dir.Write("good.c", "int f()\n{\n    return 0;\n}\n");
    dir.Write("bad.c", "int f()\n{\nreturn 0;\n}\n");
    ASSERT_EQ(0, Sh("git add -A && git commit -qm hooks"));
    // The checking hook exits 1 and must list only bad.c, so good.c must not appear anywhere in
    // its output.
    EXPECT_EQ(1, Sh("pre-commit try-repo . quolmar-indent-check --files good.c bad.c"));
    const std::string out = Out();
    EXPECT_NE(std::string::npos, out.find("Failed")) << out << Err();
    EXPECT_NE(std::string::npos, out.find("\nbad.c\n")) << out;
    EXPECT_EQ(std::string::npos, out.find("good.c")) << out;
    // The fixing hook leaves no backup folder for git status to show.
    EXPECT_EQ(1, Sh("pre-commit try-repo . quolmar-indent --files good.c bad.c")) << "files were modified";
    EXPECT_EQ("int f()\n{\n    return 0;\n}\n", dir.Read("bad.c"));
    // --untracked-files=all would list any backup folder's files, so the only line allowed is the
    // modified bad.c.
    EXPECT_EQ(0, Sh("git status --porcelain --untracked-files=all"));
    EXPECT_EQ(" M bad.c\n", Out());
}

TEST_F(GitWorkflow, VimFormatsThroughEqualprgAndFormatprg) {
    // The README's Vim recipe, run headless.
    dir.Write(".editorconfig", "root = true\n[*.c]\nindent_size = 2\n");
    for (const char* name : {"e.c", "g.c"}) dir.Write(name, "int f()\n{\nif (a)\nb();\n}\n");
    // The flags give silent Ex mode, no compatible mode, no vimrc and no viminfo. The backslash
    // keeps the space inside each option's value.
    const std::string vim = "vim -es -N -u NONE -i NONE -c 'set equalprg=quolmar-indent\\ --assume-filename=%' "
                            "-c 'set formatprg=quolmar-indent\\ --assume-filename=%' ";
    // gg=G sends the whole buffer through equalprg, and gqG below sends it through formatprg; both
    // must give the same two-blank indentation.
    EXPECT_EQ(0, Sh(vim + "-c 'normal gg=G' -c wq e.c")) << Err();
    EXPECT_EQ("int f()\n{\n  if (a)\n    b();\n}\n", dir.Read("e.c"));
    EXPECT_EQ(0, Sh(vim + "-c 'normal gggqG' -c wq g.c")) << Err();
    EXPECT_EQ("int f()\n{\n  if (a)\n    b();\n}\n", dir.Read("g.c"));
}

} // namespace
