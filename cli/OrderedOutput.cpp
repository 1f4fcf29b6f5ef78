#include "OrderedOutput.h"

#include <cerrno>
#include <unistd.h>

OrderedOutput::OrderedOutput(size_t tasks, int fd, Report report)
    : fd_(fd), report_(std::move(report)), tasks_(tasks) {}

void OrderedOutput::WriteOut(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            failed_ = errno;
            turn_.notify_all();
            throw OutputFailed {failed_};
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

// With the head done: report it, and on through the finished tasks behind it.
void OrderedOutput::Advance() {
    while (head_ < tasks_.size() && tasks_[head_].done) {
        Task& task = tasks_[head_];
        WriteOut(task.held);
        std::string().swap(task.held);
        report_(head_, task.outcome);
        ++head_;
    }
    if (head_ < tasks_.size()) {
        WriteOut(tasks_[head_].held);
        std::string().swap(tasks_[head_].held);
    }
    turn_.notify_all();
}

void OrderedOutput::Write(size_t task, std::string_view bytes) {
    if (bytes.empty()) return;
    std::unique_lock lock(mutex_);
    if (failed_) throw OutputFailed {failed_};
    Task& t = tasks_[task];
    if (task == head_) {
        WriteOut(t.held);
        t.held.clear();
        WriteOut(bytes);
        return;
    }
    t.held.append(bytes);
    if (t.held.size() < kHoldLimit) return;
    turn_.wait(lock, [&] { return task == head_ || failed_; });
    if (failed_) throw OutputFailed {failed_};
    WriteOut(t.held);
    std::string().swap(t.held);
}

void OrderedOutput::Finish(size_t task, const Outcome& outcome) {
    std::lock_guard lock(mutex_);
    if (failed_) throw OutputFailed {failed_};
    tasks_[task].done = true;
    tasks_[task].outcome = outcome;
    if (task == head_) Advance();
}
