// quolmar-indent: the formatting engine on the command line.
#include "BackupFolder.h"
#include "Check.h"
#include "CommitQueue.h"
#include "Diff.h"
#include "EditorConfig.h"
#include "FileError.h"
#include "FileWalk.h"
#include "InPlace.h"
#include "Interrupt.h"
#include "Options.h"
#include "OrderedOutput.h"
#include "Parallel.h"
#include "Print.h"
#include "Report.h"
#include "SameFile.h"

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <mutex>
#include <optional>
#include <unistd.h>

namespace {

constexpr const char* kVersion = "quolmar-indent 1.0.0";

int Usage(const std::string& message) {
    std::fprintf(stderr, "quolmar-indent: %s\nTry 'quolmar-indent --help' for more information.\n",
                 message.c_str());
    return 2;
}

// The outcomes of the files a later name of the same file shares: only those
// are kept, so that a long run keeps next to nothing.
class Outcomes {
public:
    // Before the task is handed out, so that a later name finds its entry.
    void Expect(size_t i) {
        std::lock_guard lock(mutex_);
        outcomes_.try_emplace(i);
    }
    void Set(size_t i, const Outcome& outcome) {
        std::lock_guard lock(mutex_);
        auto it = outcomes_.find(i);
        if (it == outcomes_.end()) return;
        it->second = outcome;
        changed_.notify_all();
    }
    // The earlier task has been handed out already, so it ends without this one.
    Outcome Await(size_t i) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] {
            auto it = outcomes_.find(i);
            return it == outcomes_.end() || it->second.has_value();
        });
        auto it = outcomes_.find(i);
        return it == outcomes_.end() ? Outcome {Result::Failed, "lost outcome"} : *it->second;
    }

private:
    std::map<size_t, std::optional<Outcome>> outcomes_;
    std::mutex mutex_;
    std::condition_variable changed_;
};

// What one file's work needs besides its target.
struct Context {
    const Options& options; // without the FILE list, so that a copy per file is cheap
    BackupFolder& backups;
    CommitQueue& commits;
    EditorConfig& editorConfig;
    std::atomic<bool> toldTabs {false};
};

// The options for one file: its .editorconfig below what the command line says.
// Raises FileError for a malformed .editorconfig.
Options FileOptions(const Target& target, Context& context) {
    const std::string& path = target.path;
    Options options = context.options;
    if (!options.editorconfig || (options.widthGiven && options.eolGiven)) return options;
    const std::string& name = path == "-" ? options.assumeFilename : path;
    if (name.empty()) return options;
    const FileStyle style = context.editorConfig.For(name, path != "-" && target.noEditorConfigHere);
    if (!style.error.empty()) throw FileError {style.error};
    if (style.width && !options.widthGiven) options.settings = {*style.width, *style.width};
    if (style.eol && !options.eolGiven) options.eol = *style.eol;
    if (style.tabs && !context.toldTabs.exchange(true))
        ReportError(name + ": indent_style = tab (.editorconfig) is not supported: indenting with spaces");
    return options;
}

// One file's work; every failure of that file becomes its outcome. Nothing yet
// when a rewrite waits in the commit queue, which reports it.
std::optional<Outcome> Work(size_t task, const Target& target, Context& context, Sink& out) {
    if (!target.error.empty()) return Outcome {Result::Failed, target.error};
    try {
        const Options options = FileOptions(target, context);
        switch (options.mode) {
        case Mode::Print:
            if (IsStandardOutput(target.path)) return Outcome {Result::Failed, "input file is output file"};
            PrintFile(target.path, options, out);
            return Outcome {Result::Done, {}};
        case Mode::InPlace:
            if (auto rewrite = PrepareRewrite(target.path, options, context.backups)) {
                context.commits.Add(task, std::move(rewrite));
                return std::nullopt;
            }
            return Outcome {Result::Unchanged, {}};
        case Mode::Check: return Outcome {CheckFile(target.path, options), {}};
        case Mode::Diff:
            if (IsStandardOutput(target.path)) return Outcome {Result::Failed, "input file is output file"};
            return Outcome {DiffFile(target.path, options, out), {}};
        }
    } catch (const FileError& error) {
        return Outcome {Result::Failed, error.reason};
    } catch (const std::bad_alloc&) {
        // Memory follows the longest line: one of gigabytes can still be too much.
        return Outcome {Result::Failed, "out of memory (a line too long to hold?): left untouched"};
    } catch (const std::exception& error) {
        return Outcome {Result::Failed, error.what()};
    }
    return Outcome {Result::Failed, "unknown mode"};
}

// Text for standard output; a failed write is an error like any other (exit 2).
int Say(const std::string& text) {
    if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        ReportError(std::string("write error: ") + std::strerror(errno));
        return 2;
    }
    return 0;
}

int Run(const Options& options) {
    // Before any thread starts, so that every thread inherits the blocked signals.
    if (options.mode == Mode::InPlace) Interrupt::Guard();
    TargetWalk walk(options);
    Reporter reporter(WantsProgress(options.mode == Mode::Print || options.mode == Mode::Diff),
                      options.nulSeparated ? '\0' : '\n');
    OrderedOutput out(0, STDOUT_FILENO, std::ref(reporter));
    BackupFolder backups(options.backupDir);
    Outcomes outcomes;
    const auto finish = [&](size_t i, const Outcome& outcome) {
        outcomes.Set(i, outcome);
        out.Finish(i, outcome);
    };
    CommitQueue commits(finish);
    Options perFile = options;
    perFile.files.clear();
    perFile.filesFrom.clear();
    EditorConfig editorConfig;
    Context context {perFile, backups, commits, editorConfig};
    try {
        // The workers take the targets in turn as the walk gives them, so that
        // only the tasks in flight are held anywhere.
        std::mutex walking;
        size_t next = 0;
        bool over = false;
        std::atomic<bool> stop {false};
        const auto take = [&]() -> std::optional<std::pair<size_t, Target>> {
            std::lock_guard lock(walking);
            if (over || stop) return std::nullopt;
            std::optional<Target> target = walk.Next();
            if (!target) {
                over = true;
                reporter.SetTotal(next);
                return std::nullopt;
            }
            reporter.Name(next, target->path);
            if (target->shared) outcomes.Expect(next);
            return std::pair {next++, std::move(*target)};
        };
        const unsigned jobs = options.jobs ? options.jobs : AvailableCores();
        RunParallel(jobs, jobs, [&](size_t) {
            try {
                while (std::optional<std::pair<size_t, Target>> task = take()) {
                    const size_t i = task->first;
                    const Target& target = task->second;
                    OrderedOutput::Slot slot(out, i);
                    if (target.sameAs) {
                        finish(i, outcomes.Await(*target.sameAs));
                        continue;
                    }
                    if (std::optional<Outcome> outcome = Work(i, target, context, slot)) finish(i, *outcome);
                }
            } catch (...) {
                stop = true;
                throw;
            }
        });
        commits.Drain();
    } catch (const OutputFailed& failure) {
        try {
            commits.Drain();
        } catch (const OutputFailed&) {
        }
        reporter.OutputFailed(failure.error);
    }
    return reporter.ExitStatus();
}

} // namespace

int main(int argc, char** argv) {
    // A reader that went away (head, a pager quit) must not end a run half done:
    // a failed write is reported as such, and one to standard error changes nothing.
    std::signal(SIGPIPE, SIG_IGN);
    Options options;
    try {
        options = ParseOptions(argc, argv);
    } catch (const UsageError& error) {
        return Usage(error.message);
    }
    if (options.help) return Say(UsageText());
    if (options.version) return Say(std::string(kVersion) + "\n");
    return Run(options);
}
