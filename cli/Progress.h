#pragma once
// "quolmar-indent: 120/3000 files" on standard error, redrawn in place at most ten
// times a second; only on a terminal and only for many files. While the walk has
// not ended the total is not known: "quolmar-indent: 120 files".
#include <chrono>
#include <cstddef>

class Progress {
public:
    // The total comes later (SetTotal).
    explicit Progress(bool enabled) : enabled_(enabled) {}

    void SetTotal(size_t total) {
        total_ = total;
        known_ = true;
    }

    void Step(size_t done);
    // Before another line goes to the terminal; the next Step redraws.
    void Hide();

private:
    size_t total_ = 0;
    bool known_ = false;
    bool enabled_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point last_ {};
};

// Whether a run in that mode may show one, once it proves to have many files.
bool WantsProgress(bool printsToStdout);
