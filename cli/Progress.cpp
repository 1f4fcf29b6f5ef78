#include "Progress.h"

#include <cstdio>
#include <unistd.h>

namespace {
constexpr size_t kManyFiles = 20;
}

bool WantsProgress(size_t files, bool printsToStdout) {
    // Formatted text on the same terminal would be torn by the line.
    return files >= kManyFiles && ::isatty(STDERR_FILENO) && !(printsToStdout && ::isatty(STDOUT_FILENO));
}

void Progress::Step(size_t done) {
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    if (done < total_ && shown_ && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    if (done == total_) {
        Hide();
        return;
    }
    std::fprintf(stderr, "\rquolmar-indent: %zu/%zu files", done, total_);
    shown_ = true;
}

void Progress::Hide() {
    if (!shown_) return;
    std::fputs("\r\033[K", stderr);
    shown_ = false;
}
