// -i on a tree and --undo: backups mirror their folders below backup/, each folder's
// marker records its backups, and --undo puts back what the last run wrote, once.
#include "RunCli.h"

#include <functional>
#include <optional>
#include <regex>

namespace {

// Each unindented input has a …Done form, the text an -i run should write with four-space
// indentation. kEdited is lib/x.c as changed by hand between a run and --undo, and kEditedDone is
// what a later -i run makes of it.
const std::string kUtil = "int f()\n{\nreturn 1;\n}\n";
const std::string kLib = "int g()\n{\nreturn 2;\n}\n";
const std::string kTab = "{\nx;\n}\n";
const std::string kUtilDone = "int f()\n{\n    return 1;\n}\n";
const std::string kLibDone = "int g()\n{\n    return 2;\n}\n";
const std::string kTabDone = "{\n    x;\n}\n";
const std::string kEdited = "int g()\n{\n  return 3; // by hand\n}\n";
const std::string kEditedDone = "int g()\n{\n    return 3; // by hand\n}\n";
// A name holding a real tab, used to check that tab-separated record fields still split into six.
const std::string kTabName = "src/tab\there.c";

// FNV-1a 64, as the records give it.
std::string Fnv(const std::string& bytes) {
    // Each byte is XORed in and then multiplied by the 64-bit FNV prime, wrapping modulo 2^64. The
    // result is printed as 16 zero-padded lowercase hex digits; the 17th char holds the
    // terminator.
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) hash = (hash ^ c) * 0x100000001b3ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// getline gives each piece between separators. A trailing separator adds no empty last part, and
// two separators in a row give an empty part: "a\tb\n" split at '\n' is {"a\tb"}.
std::vector<std::string> Split(const std::string& text, char at) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, at)) parts.push_back(part);
    return parts;
}

// Four digits, five ".dd" fields and an optional "-N" counter, then at least one character of
// name. "2012.02.09.06.28.15-2main.cpp" matches.
const std::regex kStampName(R"(\d{4}(\.\d\d){5}(-\d+)?.+)");

// Builds on Cli, which supplies the temporary folder dir and Shell for running scripts.
class Undo : public Cli {
protected:
    // The content of the one backup of `name` in that folder (not below it), or why there is none.
    std::string BackupIn(const std::string& folder, const std::string& name) const {
        std::vector<std::string> found;
        // A missing folder leaves found empty, so the caller gets "0 backups of …" back instead of
        // an error.
        if (std::filesystem::is_directory(dir.Path(folder)))
            for (const auto& entry : std::filesystem::directory_iterator(dir.Path(folder))) {
                const std::string file = entry.path().filename().string();
                // The suffix match lets "*here.c" find the backup of the tab-named file without
                // writing the tab in the pattern.
                if (entry.is_regular_file() && std::regex_match(file, kStampName) && file.ends_with(name))
                    found.push_back(file);
            }
        // Any count other than one returns a description instead of content, so the caller's
        // EXPECT_EQ fails and shows the count.
        if (found.size() != 1) return std::to_string(found.size()) + " backups of " + name + " in " + folder;
        return dir.Read(folder + "/" + found[0]);
    }

    // The record lines of one marker, fields split.
    std::vector<std::vector<std::string>> Records(const std::string& folder) const {
        std::vector<std::vector<std::string>> lines;
        // Lines starting with '#' are skipped; every other line becomes its tab-separated fields.
        for (const std::string& line : Split(dir.Read(folder + "/.quolmar-backups"), '\n'))
            if (!line.starts_with("#")) lines.push_back(Split(line, '\t'));
        return lines;
    }
};

// One fixture driven through the steps in turn: each step's command, its status,
// what its messages say, and the files after it (nullopt: no such file).
TEST_F(Undo, BackupsMirrorTheirFoldersAndUndoRestoresTheLastRunOnce) {
    SKIP_ON_WINDOWS("a file name with a tab, which Windows names cannot hold");
    dir.Write("src/util/x.c", kUtil);
    dir.Write("lib/x.c", kLib);
    dir.Write(kTabName, kTab);
    dir.Write("gen/x.c", kUtil);
    // The ignore file lists gen/, so the -r run leaves gen/x.c untouched and no backup/gen folder
    // appears.
    dir.Write(".quolmarignore", "gen/\n");
    // Records hold the absolute, resolved path of each source, so the expected f[2] is built from
    // the canonical root.
    const std::string root = std::filesystem::canonical(dir.Root()).string();

    struct Step {
        const char* what;
        std::string script;
        int status;
        std::vector<std::string> messages; // each somewhere on standard error
        std::vector<std::pair<std::string, std::optional<std::string>>> files; // "folder/*name": its one backup
        std::function<void()> also;
    };
    // The steps share one folder and depend on order. Step three's --undo uses the records step
    // one wrote, the fourth finds that run already undone, and statuses of 1 and 2 mark
    // nothing-done runs and runs with files left.
    const std::vector<Step> steps = {
        {"-r -i: each backup in its folder's mirror, each recorded there",
         "\"$Q\" -i --no-stamp -j 3 -r .", 0, {},
         {{"src/util/x.c", kUtilDone}, {"lib/x.c", kLibDone}, {kTabName, kTabDone}, {"gen/x.c", kUtil},
          {"backup/src/util/*x.c", kUtil}, {"backup/lib/*x.c", kLib}, {"backup/src/*here.c", kTab},
          {"backup/gen", std::nullopt}, {"backup/src/.quolmar-backups", ""}},
         [&] {
             // A marker in every folder keeps a walk out wherever it starts; each
             // records its own backups only.
             EXPECT_TRUE(std::filesystem::exists(dir.Path("backup/.quolmar-backups")));
             // The top marker exists but lists no backups, since the top level held no file of its
             // own to back up.
             EXPECT_TRUE(Records("backup").empty());
             const std::pair<std::string, std::string> recorded[] = {
                 {"src/util", "src/util/x.c"}, {"lib", "lib/x.c"}, {"src", kTabName}};
             // run keeps the run id of the first record; each later record must carry the same id,
             // showing all three came from one -i run.
             std::string run;
             for (const auto& [folder, file] : recorded) {
                 const auto lines = Records("backup/" + folder);
                 ASSERT_EQ(1u, lines.size()) << folder;
                 const std::vector<std::string>& f = lines[0];
                 // The six fields are: the word "backup", the run id, the source path, the backup
                 // file name, the original size in bytes, and the hash of the text the run wrote.
                 ASSERT_EQ(6u, f.size()) << folder;
                 EXPECT_EQ("backup", f[0]);
                 // The run id is a compact UTC time with microseconds and 'Z', then "-" and
                 // digits.
                 EXPECT_TRUE(std::regex_match(f[1], std::regex(R"(\d{8}T\d{6}\.\d{6}Z-\d+)"))) << f[1];
                 EXPECT_TRUE(run.empty() || run == f[1]) << "one run";
                 run = f[1];
                 // The tab-named file comes from kTab, lib/x.c from kLib, and src/util/x.c from
                 // kUtil.
                 const std::string original = file == kTabName ? kTab : file == "lib/x.c" ? kLib : kUtil;
                 const std::string written = file == kTabName ? kTabDone : file == "lib/x.c" ? kLibDone : kUtilDone;
                 // A tab in a name is quoted, so the fields stay six.
                 EXPECT_EQ(file == kTabName ? "\"" + root + "/src/tab\\there.c\"" : root + "/" + file, f[2]);
                 std::string name = f[3];
                 if (file == kTabName) {
                     EXPECT_TRUE(name.starts_with('"') && name.ends_with('"') && name.find("\\t") != std::string::npos) << name;
                     // The quotes are removed and each backslash-t becomes a tab again, giving the
                     // real backup file name to read.
                     name = std::regex_replace(name.substr(1, name.size() - 2), std::regex(R"(\\t)"), "\t");
                 }
                 EXPECT_EQ(original, dir.Read("backup/" + folder + "/" + name)) << f[3];
                 // The size is written in decimal: kUtil is 22 bytes, so its record holds "22".
                 EXPECT_EQ(std::to_string(original.size()), f[4]);
                 EXPECT_EQ(Fnv(written), f[5]);
             }
         }},
        {"a walk stays out of the backups", "\"$Q\" --check -r . && cd backup/src && \"$Q\" --check -r .", 0, {}, {}, {}},
        {"--undo: a file edited since is left and named, the others restored",
         "printf '" + std::string("int g()\\n{\\n  return 3; // by hand\\n}\\n") + "' > lib/x.c && \"$Q\" --undo", 2,
         {"quolmar-indent: lib/x.c: changed since the run: left as it is (its backup: backup/lib/",
          "1 file left as it is", "2 files restored"},
         {{"src/util/x.c", kUtil}, {kTabName, kTab}, {"lib/x.c", kEdited}, {"backup/lib/*x.c", kLib}}, {}},
        {"a second --undo of that run does nothing", "\"$Q\" --undo", 1, {"was undone already"},
         {{"src/util/x.c", kUtil}, {"lib/x.c", kEdited}}, {}},
        {"a file outside the current folder: its backup at the top, flat",
         "cd src && \"$Q\" -i --no-stamp ../lib/x.c", 0, {}, {{"lib/x.c", kEditedDone}, {"src/backup/*x.c", kEdited}}, {}},
        {"--undo from there restores it", "cd src && \"$Q\" --undo", 0, {"1 file restored"}, {{"lib/x.c", kEdited}}, {}},
        {"--backup-dir mirrors too; a file gone since and a backup gone since are named",
         "\"$Q\" -i --no-stamp --backup-dir=saved src/util/x.c lib/x.c " + Quote(kTabName) +
             " && rm lib/x.c saved/src/util/*x.c && \"$Q\" --undo --backup-dir=saved",
         2,
         {"lib/x.c: gone since the run: not restored (its backup: saved/lib/",
          "src/util/x.c: its backup saved/src/util/", " is gone: left as it is", "1 file restored, 2 files left"},
         {{"lib/x.c", std::nullopt}, {"saved/lib/*x.c", kEdited}, {"src/util/x.c", kUtilDone}, {kTabName, kTab}}, {}},
        {"backup/ still knows its own last run, undone", "\"$Q\" --undo", 1, {"was undone already"}, {}, {}},
    };
    // For each step, the script runs, then its status, each expected message on standard error and
    // each listed file are checked, in that order.
    for (const Step& step : steps) {
        const Result r = Shell(step.script);
        EXPECT_EQ(step.status, r.status) << step.what << "\n" << r.err;
        for (const std::string& message : step.messages)
            EXPECT_NE(std::string::npos, r.err.find(message)) << step.what << ": " << message << "\n" << r.err;
        for (const auto& [name, content] : step.files) {
            const size_t star = name.find('*');
            if (star != std::string::npos)
                EXPECT_EQ(*content, BackupIn(name.substr(0, star - 1), name.substr(star + 1))) << step.what << ": " << name;
            else if (!content)
                EXPECT_FALSE(std::filesystem::exists(dir.Path(name))) << step.what << ": " << name;
            else if (name.ends_with(".quolmar-backups"))
                EXPECT_TRUE(std::filesystem::exists(dir.Path(name))) << step.what << ": " << name;
            else
                EXPECT_EQ(*content, dir.Read(name)) << step.what << ": " << name;
        }
        // Extra checks, such as record contents, run only after the step's file checks.
        if (step.also) step.also();
    }
}

// What --undo makes of the less usual cases, each from a fresh folder: a script
// that ends with --undo, its status, a message, and a shell test of the result.
TEST_F(Undo, NothingToUndoLinksAndFilesAsBeforeAlready) {
    SKIP_ON_WINDOWS("Wine shows the host's symbolic links as plain files");
    struct Case {
        const char* what;
        std::string script;
        int status;
        std::string message;
        std::string check;
    };
    // Writes the unindented a.c that a case needs; each case that needs a file starts with it.
    const std::string source = "printf '{\\nx;\\n}\\n' > a.c && ";
    const std::vector<Case> cases = {
        {"no backup folder", "\"$Q\" --undo", 1, "nothing to undo: there is no backup folder backup", "true"},
        {"a run without backups", source + "\"$Q\" -i --no-backup a.c && \"$Q\" --undo", 1, "there is no backup folder", "true"},
        {"a marker of no run", "mkdir backup && printf '# old\\nbackup\\tjunk\\n' > backup/.quolmar-backups && \"$Q\" --undo",
         1, "backup records no backup of an -i run", "true"},
        {"a file with hard links keeps them", source + "ln a.c b.c && \"$Q\" -i a.c && \"$Q\" --undo", 0, "1 file restored",
         "test a.c -ef b.c && printf '{\\nx;\\n}\\n' | cmp - b.c"},
        {"a symbolic link stays one", source + "ln -s a.c l.c && \"$Q\" -i l.c && \"$Q\" --undo", 0, "1 file restored",
         "test -L l.c && printf '{\\nx;\\n}\\n' | cmp - a.c"},
        {"a file put back by hand already", source + "\"$Q\" -i a.c && cp backup/*a.c a.c && \"$Q\" --undo", 0,
         "1 file as before it already", "printf '{\\nx;\\n}\\n' | cmp - a.c"},
        {"the mode stays, no temporary file stays", source + "chmod 751 a.c && \"$Q\" -i a.c && \"$Q\" --undo", 0,
         "1 file restored", "test \"$(stat -c %a a.c)\" = 751 && ! ls -A | grep -q quolmar-"},
        {"the newest of two runs", source + "\"$Q\" -i a.c && printf '{\\ny;\\n}\\n' > a.c && \"$Q\" -i a.c && \"$Q\" --undo", 0,
         "1 file restored", "printf '{\\ny;\\n}\\n' | cmp - a.c"},
    };
    // Each case gets a freshly emptied t folder, so backups and markers from one case never reach
    // the next.
    for (const Case& c : cases) {
        std::filesystem::remove_all(dir.Path("t"));
        std::filesystem::create_directory(dir.Path("t"));
        const Result r = Shell("cd t && " + c.script);
        EXPECT_EQ(c.status, r.status) << c.what << "\n" << r.err;
        // The expected message only has to appear somewhere on standard error.
        EXPECT_NE(std::string::npos, r.err.find(c.message)) << c.what << "\n" << r.err;
        // check is a shell command whose exit status 0 means the files are as wanted; "true" marks
        // cases judged by their message alone.
        EXPECT_EQ(0, Shell("cd t && " + c.check).status) << c.what;
    }
}

} // namespace
