#include "Run.h"

#include "BackupFolder.h"
#include "Check.h"
#include "CommitQueue.h"
#include "Diff.h"
#include "FileFormat.h"
#include "FileWalk.h"
#include "InPlace.h"
#include "Interrupt.h"
#include "OrderedOutput.h"
#include "Parallel.h"
#include "Print.h"
#include "FormatInput.h"
#include "Report.h"
#include "InputIsOutput.h"
#include "Manifest.h"
#include "SharedOutcomes.h"
#include "Undo.h"
#include "sys/Process.h"

#include <atomic>
#include <mutex>
#include <new>
#include <optional>

namespace {

// Past this many jobs each task's buffers are smaller, so that even -j 256 stays
// within a few tens of megabytes.
constexpr unsigned kManyJobs = 8;

// What one file's work needs besides its target.
struct Context {
    const Options& options;
    BackupFolder* backups; // nothing with --no-backup
    CommitQueue& commits;
    FileFormats& formats;
    bool color; // --diff for a terminal
};

// One file's work; every failure of that file becomes its outcome. Nothing yet
// when a rewrite waits in the commit queue, which reports it.
std::optional<Outcome> Work(size_t task, const Target& target, Context& context, Sink& out) {
    if (!target.error.empty()) return Outcome {Result::Failed, target.error};
    try {
        const FileFormat format = context.formats.For(target);
        switch (context.options.mode) {
        case Mode::Print:
            if (InputIsOutput(target.path)) return Outcome {Result::Failed, "input file is output file"};
            return PrintFile(target.path, format, out);
        case Mode::InPlace: {
            std::optional<FormatTally> tally;
            if (auto rewrite = PrepareRewrite(target.path, format, context.backups, tally)) {
                context.commits.Add(task, std::move(rewrite));
                return std::nullopt;
            }
            return Outcome {Result::Unchanged, {}, tally};
        }
        case Mode::Check: {
            const Options& o = context.options;
            return CheckFile(target.path, format, {o.verbosity != Verbosity::Quiet, o.listing != ReportFormat::Text});
        }
        case Mode::Undo: break; // not a mode of files
        case Mode::Diff: {
            if (InputIsOutput(target.path)) return Outcome {Result::Failed, "input file is output file"};
            const std::string& assumed = context.options.assumeFilename;
            const std::string& name = target.path == "-" && !assumed.empty() ? assumed : target.path;
            return DiffFile(target.path, name, format, context.color, out);
        }
        }
    } catch (const std::bad_alloc&) {
        // Memory follows the longest line: one of gigabytes can still be too much.
        return Outcome {Result::Failed, "out of memory (a line too long to hold?): left untouched"};
    } catch (const std::exception& error) {
        return Outcome {Result::Failed, error.what()};
    }
    return Outcome {Result::Failed, "unknown mode"};
}

} // namespace

int Run(const Options& options) {
    if (options.mode == Mode::Undo) return Undo(options);
    // Before any thread starts, so that every thread inherits the blocked signals.
    if (options.mode == Mode::InPlace) Interrupt::Guard();
    // One file (or standard input) is one task: a second thread would only cost its start.
    const bool single = !options.recursive && options.filesFrom.empty() && options.files.size() <= 1;
    const unsigned jobs = options.jobs ? options.jobs : single ? 1 : sys::CoreCount();
    UseSmallBuffers(jobs > kManyJobs);
    TargetWalk walk(options);
    // A reader that went away (head, a pager quit) must not end a run half done:
    // a failed write is reported as such, and one to standard error changes nothing.
    sys::IgnoreBrokenPipe();
    Reporter reporter(options, WantsProgress(options.mode == Mode::Print || options.mode == Mode::Diff));
    OrderedOutput out(sys::File::Standard(1), std::ref(reporter));
    BackupFolder backups(options.backupDir, NewRunId());
    SharedOutcomes shared;
    const auto finish = [&](size_t i, const Outcome& outcome) {
        shared.Set(i, outcome);
        out.Finish(i, outcome);
    };
    CommitQueue commits(finish);
    FileFormats formats(options);
    const bool color = options.color == ColorWhen::Always ||
                       (options.color == ColorWhen::Auto && !sys::Environment("NO_COLOR") && sys::File::Standard(1).IsTerminal());
    Context context {options, options.backup ? &backups : nullptr, commits, formats, color};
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
            if (target->shared) shared.Expect(next);
            return std::pair {next++, std::move(*target)};
        };
        RunOnThreads(jobs, [&] {
            try {
                while (std::optional<std::pair<size_t, Target>> task = take()) {
                    const size_t i = task->first;
                    const Target& target = task->second;
                    OrderedOutput::Slot slot(out, i);
                    if (target.sameAs) {
                        Outcome outcome = shared.Await(*target.sameAs);
                        outcome.alias = true;
                        finish(i, outcome);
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
    } catch (const OutputError& failure) {
        try {
            commits.Drain();
        } catch (const OutputError&) {
        }
        reporter.OutputFailed(failure.Code());
    }
    reporter.Finish();
    return reporter.ExitStatus();
}
