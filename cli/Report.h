#pragma once
// The one place that tells the user what became of each file, in argument order:
// errors and warnings on standard error, --check's list on standard output, the
// progress line, the summary line, and the exit status.
#include "FileWalk.h"
#include "Options.h"
#include "Outcome.h"
#include "Progress.h"

#include <map>
#include <mutex>
#include <string>

class Reporter {
public:
    Reporter(const Options& options, bool progress);

    // The name of a task handed out, kept until its outcome is reported.
    void Name(size_t task, const std::string& path);
    // The walk has ended with that many tasks.
    void SetTotal(size_t total);
    void operator()(size_t task, const Outcome& outcome);
    void OutputFailed(int error);
    // After the last outcome: closes a JSON list, gives the summary line.
    void Finish();
    // 0 done, 1 a check found differences, 2 something failed.
    int ExitStatus() const { return failed_ ? 2 : differs_ ? 1 : 0; }

private:
    // All under the lock.
    void Fail(int error);
    void List(const std::string& path, const Outcome& outcome);
    void Warn(const std::string& path, const FormatTally& tally);
    bool Out(std::string_view text);

    const Options& options_;
    std::mutex mutex_;
    std::map<size_t, std::string> names_; // of the tasks not reported yet
    Progress progress_;
    size_t done_ = 0, differing_ = 0, rewritten_ = 0, failures_ = 0;
    bool failed_ = false;
    bool differs_ = false;
    bool listingFailed_ = false;
    bool jsonOpen_ = false;
};

// "quolmar-indent: <message>" on standard error.
void ReportError(const std::string& message);
