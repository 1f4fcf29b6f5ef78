// quolmar-indent: the formatting engine on the command line.
#include "BackupFolder.h"
#include "Check.h"
#include "FileError.h"
#include "FileWalk.h"
#include "InPlace.h"
#include "Options.h"
#include "OrderedOutput.h"
#include "Parallel.h"
#include "Print.h"
#include "Report.h"

#include <cstdio>
#include <unistd.h>

namespace {

constexpr const char* kVersion = "quolmar-indent 1.0.0";

int Usage(const std::string& message) {
    std::fprintf(stderr, "quolmar-indent: %s\nTry 'quolmar-indent --help' for more information.\n",
                 message.c_str());
    return 2;
}

// One file's work; every failure of that file becomes its outcome.
Outcome Work(const Target& target, const Options& options, BackupFolder& backups, Sink& out) {
    if (!target.error.empty()) return {Result::Failed, target.error};
    try {
        switch (options.mode) {
        case Mode::Print: PrintFile(target.path, options, out); return {Result::Done, {}};
        case Mode::InPlace: return {RewriteInPlace(target.path, options, backups), {}};
        case Mode::Check: return {CheckFile(target.path, options), {}};
        }
    } catch (const FileError& error) {
        return {Result::Failed, error.reason};
    } catch (const std::exception& error) {
        return {Result::Failed, error.what()};
    }
    return {Result::Failed, "unknown mode"};
}

int Run(const Options& options) {
    const std::vector<Target> targets = CollectTargets(options);
    Reporter reporter(targets, WantsProgress(targets.size(), options.mode == Mode::Print));
    OrderedOutput out(targets.size(), STDOUT_FILENO, std::ref(reporter));
    BackupFolder backups(options.backupDir);
    try {
        RunParallel(targets.size(), options.jobs ? options.jobs : AvailableCores(), [&](size_t i) {
            OrderedOutput::Slot slot(out, i);
            out.Finish(i, Work(targets[i], options, backups, slot));
        });
    } catch (const OutputFailed& failure) {
        reporter.OutputFailed(failure.error);
    }
    return reporter.ExitStatus();
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    try {
        options = ParseOptions(argc, argv);
    } catch (const UsageError& error) {
        return Usage(error.message);
    }
    if (options.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts(kVersion);
        return 0;
    }
    return Run(options);
}
