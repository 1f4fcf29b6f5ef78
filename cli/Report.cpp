#include "Report.h"

#include <cstdio>
#include <cstring>

void ReportError(const std::string& message) { std::fprintf(stderr, "quolmar-indent: %s\n", message.c_str()); }

void Reporter::Name(size_t task, const std::string& path) {
    std::lock_guard lock(mutex_);
    names_.emplace(task, path);
}

void Reporter::SetTotal(size_t total) {
    std::lock_guard lock(mutex_);
    progress_.SetTotal(total);
    if (done_ >= total) progress_.Hide(); // the last step came before the walk's end was known
}

void Reporter::operator()(size_t task, const Outcome& outcome) {
    std::lock_guard lock(mutex_);
    const auto named = names_.find(task);
    const std::string path = named == names_.end() ? std::string() : std::move(named->second);
    if (named != names_.end()) names_.erase(named);
    if (outcome.result == Result::Failed) {
        progress_.Hide();
        ReportError((path == "-" ? std::string("standard input") : path) + ": " + outcome.reason);
        failed_ = true;
    } else if (outcome.result == Result::Diffed) {
        differs_ = true;
    } else if (outcome.result == Result::Differs) {
        progress_.Hide();
        differs_ = true;
        if (!listingFailed_ && (std::fwrite(path.data(), 1, path.size(), stdout) != path.size() ||
                                std::fputc(listEnd_, stdout) == EOF || std::fflush(stdout) != 0)) {
            listingFailed_ = true; // once: the rest would fail alike
            Fail(errno);
        }
    }
    progress_.Step(++done_);
}

void Reporter::OutputFailed(int error) {
    std::lock_guard lock(mutex_);
    Fail(error);
}

void Reporter::Fail(int error) {
    progress_.Hide();
    ReportError(std::string("write error: ") + std::strerror(error));
    failed_ = true;
}
