#include "Progress.h"

#include "sys/File.h"

#include <cstdio>

namespace {
constexpr size_t kManyFiles = 20;
}

bool WantsProgress(bool printsToStdout) {
    // Formatted text on the same terminal would be torn by the line.
    return sys::File::Standard(2).IsTerminal() && !(printsToStdout && sys::File::Standard(1).IsTerminal());
}

void Progress::Step(size_t done) {
    if (!enabled_) return;
    // A few files are done before the line could be read.
    if (known_ ? total_ < kManyFiles : done < kManyFiles) return;
    const auto now = std::chrono::steady_clock::now();
    if ((!known_ || done < total_) && shown_ && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    if (known_ && done >= total_) {
        Hide();
        return;
    }
    if (known_) std::fprintf(stderr, "\rquolmar-indent: %zu/%zu files", done, total_);
    else std::fprintf(stderr, "\rquolmar-indent: %zu files", done);
    shown_ = true;
}

void Progress::Hide() {
    if (!shown_) return;
    std::fputs("\r\033[K", stderr);
    shown_ = false;
}
