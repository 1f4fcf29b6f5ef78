#include "Report.h"

#include <cstdio>
#include <cstring>

void ReportError(const std::string& message) { std::fprintf(stderr, "quolmar-indent: %s\n", message.c_str()); }

void Reporter::operator()(size_t task, const Outcome& outcome) {
    const std::string& path = targets_[task].path;
    if (outcome.result == Result::Failed) {
        progress_.Hide();
        ReportError((path == "-" ? std::string("standard input") : path) + ": " + outcome.reason);
        failed_ = true;
    } else if (outcome.result == Result::Differs) {
        progress_.Hide();
        std::fprintf(stdout, "%s\n", path.c_str());
        std::fflush(stdout);
        differs_ = true;
    }
    progress_.Step(++done_);
}

void Reporter::OutputFailed(int error) {
    progress_.Hide();
    ReportError(std::string("write error: ") + std::strerror(error));
    failed_ = true;
}
