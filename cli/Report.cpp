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
    } else if (outcome.result == Result::Diffed) {
        differs_ = true;
    } else if (outcome.result == Result::Differs) {
        progress_.Hide();
        differs_ = true;
        if (!listingFailed_ && (std::fprintf(stdout, "%s\n", path.c_str()) < 0 || std::fflush(stdout) != 0)) {
            listingFailed_ = true; // once: the rest would fail alike
            OutputFailed(errno);
        }
    }
    progress_.Step(++done_);
}

void Reporter::OutputFailed(int error) {
    progress_.Hide();
    ReportError(std::string("write error: ") + std::strerror(error));
    failed_ = true;
}
