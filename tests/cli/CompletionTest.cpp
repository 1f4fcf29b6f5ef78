// The shell completions, run in the shells themselves: each offers every option
// that quolmar-indent --help and git quolmar --help name, and the values of the
// options that take one of a few words.
#include "RunCli.h"

#include <regex>
#include <set>

namespace {

using Words = std::set<std::string>;

const std::string kFolder = QUOLMAR_SOURCE_DIR "/cli/completions/";
const std::string kGitQuolmar = (std::filesystem::path(IndentProgram()).parent_path() / "git-quolmar").string();
// git's own bash completion, which calls the one for "git quolmar".
const char* kGitBash = "/usr/share/bash-completion/completions/git";

// Calls the function the file registers for the command, with the words typed so
// far, and prints what it offers.
const char* kBashLister = R"(preload=$1 file=$2 command=$3; shift 3
[ -z "$preload" ] || . "$preload" || exit 3
. "$file" || exit 3
function=$(complete -p "$command" 2>/dev/null | sed -n 's/.* -F \([^ ]*\) .*/\1/p')
[ -n "$function" ] || { echo "nothing completes $command" >&2; exit 3; }
COMP_WORDS=("$command" "$@"); COMP_CWORD=$#; COMP_LINE="${COMP_WORDS[*]}"; COMP_POINT=${#COMP_LINE}
"$function" "$command" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
printf '%s\n' "${COMPREPLY[@]}")";
// fish's own completion of a command line, one "word<TAB>description" a line.
const char* kFishLister = "source $argv[1]; or exit 3; complete -C $argv[2]";
// zsh has no completion outside its line editor: the option descriptions the file gives
// _arguments are printed instead, one a line.
const char* kZshLister = R"(_arguments() { for a in "$@"; do [[ $a == *[\[:]* ]] && print -r -- $a; done; return 0 }
source $1)";

struct Completion {
    const char* shell;
    const char* command; // as typed
    const char* file;    // in cli/completions
    const char* prefix;  // typed to have the options listed: the help's options with it are due
};

const Completion kCompletions[] = {
    {"bash", "quolmar-indent", "quolmar-indent.bash", "-"},
    {"zsh", "quolmar-indent", "_quolmar-indent", "-"},
    {"fish", "quolmar-indent", "quolmar-indent.fish", "-"},
    // git's completion offers a subcommand's options from "--" on.
    {"bash", "git quolmar", "git-quolmar.bash", "--"},
    {"zsh", "git quolmar", "_git-quolmar", "-"},
    {"fish", "git-quolmar", "git-quolmar.fish", "-"},
};

// The name a zsh option description gives: "(-w --width)-w+[...]:N:" is -w, "*--lines=[...]" is --lines.
std::string DescribedOption(const std::string& described) {
    static const std::regex name(R"(^(?:\([^)]*\))?\*?(--?[A-Za-z0-9][A-Za-z0-9-]*))");
    std::smatch match;
    return std::regex_search(described, match, name) ? match[1].str() : "";
}

class Completions : public Cli {
protected:
    // What the completion offers on the command line "command words...": for zsh the option descriptions.
    std::vector<std::string> Run(const Completion& c, const std::vector<std::string>& words) {
        const std::string file = kFolder + c.file;
        const bool git = std::string(c.command) == "git quolmar";
        std::string command;
        if (std::string(c.shell) == "bash") {
            command = "bash --norc --noprofile -c " + Quote(kBashLister) + " lister " + Quote(git ? kGitBash : "") +
                      " " + Quote(file) + " " + (git ? "git quolmar" : Quote(c.command));
            for (const std::string& word : words) command += " " + Quote(word);
        } else if (std::string(c.shell) == "fish") {
            std::string line = c.command;
            for (const std::string& word : words) line += " " + word;
            command = "fish --no-config -c " + Quote(kFishLister) + " " + Quote(file) + " " + Quote(line);
        } else {
            command = "zsh -f -c " + Quote(kZshLister) + " lister " + Quote(file);
        }
        const Result result = Shell(command);
        EXPECT_EQ(0, result.status) << c.shell << " " << c.file << ": " << result.err;
        std::vector<std::string> lines;
        std::istringstream out(result.out);
        for (std::string line; std::getline(out, line);)
            if (!line.empty()) lines.push_back(line);
        return lines;
    }

    // The options offered when the prefix is typed, with no "=", description or the
    // blank git's completion puts after a word.
    Words Options(const Completion& c) {
        Words options;
        for (std::string word : Run(c, {c.prefix})) {
            if (std::string(c.shell) == "zsh") word = DescribedOption(word);
            word = word.substr(0, word.find_first_of("= \t"));
            if (!word.empty()) options.insert(word);
        }
        return options;
    }
};

// The options' column of the help: the lines whose first non-blank, two to six
// blanks in, is "-", up to the two blanks before the description.
Words OptionsOfHelp(const std::string& help) {
    static const std::regex option("(?:^|[ ,])(--?[A-Za-z0-9][A-Za-z0-9-]*)");
    Words options;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        const size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos || start < 2 || start > 6 || line[start] != '-') continue;
        const std::string column = line.substr(start, line.find("  ", start) - start);
        for (std::sregex_iterator it(column.begin(), column.end(), option), end; it != end; ++it)
            options.insert((*it)[1].str());
    }
    return options;
}

TEST_F(Completions, EachShellOffersEveryOptionOfTheHelp) {
    const Result indentHelp = Indent({"--help"});
    ASSERT_EQ(0, indentHelp.status);
    const Result gitHelp = Shell(Quote(kGitQuolmar) + " --help");
    ASSERT_EQ(0, gitHelp.status) << gitHelp.err;
    const Words indentOptions = OptionsOfHelp(indentHelp.out), gitOptions = OptionsOfHelp(gitHelp.out);
    // The help read as meant: a change of its layout must not leave nothing to check.
    for (const char* known : {"-w", "--width", "--eol", "--no-ignore", "--pad-blank-lines", "-V", "--version"})
        EXPECT_TRUE(indentOptions.count(known)) << known << " not found in the help:\n" << indentHelp.out;
    for (const char* known : {"--staged", "--cached", "-w", "--width", "--eol", "--no-editorconfig", "--help"})
        EXPECT_TRUE(gitOptions.count(known)) << known << " not found in the help:\n" << gitHelp.out;

    for (const Completion& c : kCompletions) {
        SCOPED_TRACE(std::string(c.shell) + " " + c.file);
        const Words offered = Options(c);
        const bool git = std::string(c.command) != "quolmar-indent";
        for (const std::string& option : git ? gitOptions : indentOptions) {
            if (option.starts_with(c.prefix)) {
                EXPECT_TRUE(offered.count(option)) << c.shell << " completion of " << c.command << " lacks " << option;
            }
        }
    }
}

// An option's value: bash and fish complete it as typed, zsh gives it in the described.
struct ValueCase {
    const char* option;
    const char* typed; // of the value, after "="
    Words offered;
};

const ValueCase kValueCases[] = {
    {"--eol", "", {"auto", "lf", "crlf", "cr"}},
    {"--eol", "c", {"crlf", "cr"}},
    {"--color", "", {"auto", "always", "never"}},
    {"--format", "", {"text", "github", "json"}},
    {"--keep", "", {"comments", "continuations", "preprocessor"}},
    {"--keep", "comments,", {"comments,continuations", "comments,preprocessor"}},
    {"--keep", "preprocessor,comments,c", {"preprocessor,comments,continuations"}},
};

TEST_F(Completions, TheWordsAnOptionTakesAreOffered) {
    for (const ValueCase& v : kValueCases) {
        SCOPED_TRACE(std::string(v.option) + "=" + v.typed);
        for (const Completion& c : kCompletions) {
            if (std::string(c.command) != "quolmar-indent") continue;
            SCOPED_TRACE(c.shell);
            const std::string shell = c.shell;
            if (shell == "zsh") {
                if (*v.typed) continue; // the described names the words; zsh does the rest
                std::string described;
                for (const std::string& line : Run(c, {}))
                    if (DescribedOption(line) == v.option) described = line;
                ASSERT_FALSE(described.empty()) << "no described for " << v.option;
                for (const std::string& word : v.offered) EXPECT_NE(std::string::npos, described.find(word)) << described;
                continue;
            }
            // bash splits "--eol=c" at the "=", as COMP_WORDBREAKS says by default.
            const std::vector<std::string> words =
                shell == "bash" ? std::vector<std::string>{v.option, "=", v.typed}
                                : std::vector<std::string>{std::string(v.option) + "=" + v.typed};
            Words offered;
            for (std::string word : Run(c, words)) {
                word = word.substr(0, word.find('\t'));
                if (word.starts_with(std::string(v.option) + "=")) word = word.substr(word.find('=') + 1);
                offered.insert(word);
            }
            EXPECT_EQ(v.offered, offered);
        }
    }
}

} // namespace
