#pragma once
// "quolmar-indent: 120/3000 files" on standard error, redrawn in place at most ten
// times a second; only on a terminal and only for many files.
#include <chrono>
#include <cstddef>

class Progress {
public:
    Progress(size_t total, bool enabled) : total_(total), enabled_(enabled) {}

    void Step(size_t done);
    // Before another line goes to the terminal; the next Step redraws.
    void Hide();

private:
    size_t total_;
    bool enabled_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point last_ {};
};

// Whether a run over that many files in that mode deserves a progress line.
bool WantsProgress(size_t files, bool printsToStdout);
