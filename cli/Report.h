#pragma once
// The one place that tells the user what became of each file, in argument order:
// errors on standard error, --check's list on standard output, the progress line,
// and the exit status.
#include "FileWalk.h"
#include "Outcome.h"
#include "Progress.h"

#include <vector>

class Reporter {
public:
    Reporter(const std::vector<Target>& targets, bool progress) : targets_(targets), progress_(targets.size(), progress) {}

    void operator()(size_t task, const Outcome& outcome);
    void OutputFailed(int error);
    // 0 done, 1 a check found differences, 2 something failed.
    int ExitStatus() const { return failed_ ? 2 : differs_ ? 1 : 0; }

private:
    const std::vector<Target>& targets_;
    Progress progress_;
    size_t done_ = 0;
    bool failed_ = false;
    bool differs_ = false;
    bool listingFailed_ = false;
};

// "quolmar-indent: <message>" on standard error.
void ReportError(const std::string& message);
