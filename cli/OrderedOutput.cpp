#include "OrderedOutput.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

OrderedOutput::OrderedOutput(size_t tasks, int fd, Report report)
    : fd_(fd), report_(std::move(report)), tasks_(tasks) {
#if defined(F_SETPIPE_SZ)
    // A pipe of the default 64 KiB wakes the reader for every few lines' worth of a
    // big output; a larger one (as far as the system allows) halves the cost of writing.
    struct stat st;
    if (::fstat(fd_, &st) == 0 && S_ISFIFO(st.st_mode)) ::fcntl(fd_, F_SETPIPE_SZ, 1 << 20);
#endif
}

void OrderedOutput::WriteOut(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            failed_ = error;
            turn_.notify_all();
            throw OutputFailed {error};
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

// Under the lock, with the head done: report it, and on through the finished tasks
// behind it. A task becomes the head only once everything before it is out, so
// from then on it may write on its own.
void OrderedOutput::Advance() {
    size_t head = head_;
    while (head < tasks_.size() && tasks_[head].done) {
        Task& task = tasks_[head];
        WriteOut(task.held);
        std::string().swap(task.held);
        report_(head, task.outcome);
        head_ = ++head;
    }
    turn_.notify_all();
}

void OrderedOutput::Write(size_t task, std::string_view bytes) {
    if (bytes.empty()) return;
    if (failed_) throw OutputFailed {failed_};
    Task& t = tasks_[task];
    if (task == head_) {
        if (!t.held.empty()) {
            WriteOut(t.held);
            std::string().swap(t.held);
        }
        WriteOut(bytes);
        return;
    }
    t.held.append(bytes);
    if (t.held.size() < kHoldLimit) return;
    std::unique_lock lock(mutex_);
    turn_.wait(lock, [&] { return task == head_ || failed_; });
    lock.unlock();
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
