#pragma once
// The one place that tells the user what became of each file, in argument order:
// errors on standard error, --check's list on standard output, the progress line,
// and the exit status.
#include "FileWalk.h"
#include "Outcome.h"
#include "Progress.h"

#include <map>
#include <mutex>
#include <string>

class Reporter {
public:
    // `listEnd` ends each name --check lists (NUL with -0).
    explicit Reporter(bool progress, char listEnd = '\n') : progress_(progress), listEnd_(listEnd) {}

    // The name of a task handed out, kept until its outcome is reported.
    void Name(size_t task, const std::string& path);
    // The walk has ended with that many tasks.
    void SetTotal(size_t total);
    void operator()(size_t task, const Outcome& outcome);
    void OutputFailed(int error);
    // 0 done, 1 a check found differences, 2 something failed.
    int ExitStatus() const { return failed_ ? 2 : differs_ ? 1 : 0; }

private:
    void Fail(int error); // under the lock
    std::mutex mutex_;
    std::map<size_t, std::string> names_; // of the tasks not reported yet
    Progress progress_;
    size_t done_ = 0;
    bool failed_ = false;
    bool differs_ = false;
    bool listingFailed_ = false;
    char listEnd_;
};

// "quolmar-indent: <message>" on standard error.
void ReportError(const std::string& message);
