#include "OrderedOutput.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

OrderedOutput::OrderedOutput(size_t tasks, int fd, Report report) : fd_(fd), report_(std::move(report)) {
    waiting_.reserve(std::min<size_t>(tasks, 1024));
#if defined(F_SETPIPE_SZ)
    // A pipe of the default 64 KiB wakes the reader for every few lines' worth of a
    // big output; a larger one (as far as the system allows) halves the cost of writing.
    struct stat st;
    if (::fstat(fd_, &st) == 0 && S_ISFIFO(st.st_mode)) ::fcntl(fd_, F_SETPIPE_SZ, 1 << 20);
#endif
}

void OrderedOutput::Held::Append(std::string_view bytes) {
    if (blocks_.empty() && small_.size() + bytes.size() <= kSmall) {
        small_.append(bytes);
        size_ += bytes.size();
        return;
    }
    while (!bytes.empty()) {
        if (blocks_.empty() || last_ == kBlock) {
            void* block = ::mmap(nullptr, kBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (block == MAP_FAILED) throw std::bad_alloc();
            blocks_.push_back(static_cast<char*>(block));
            last_ = 0;
        }
        const size_t n = std::min(bytes.size(), kBlock - last_);
        std::memcpy(blocks_.back() + last_, bytes.data(), n);
        last_ += n;
        size_ += n;
        bytes.remove_prefix(n);
    }
}

void OrderedOutput::Held::Clear() {
    for (char* block : blocks_) ::munmap(block, kBlock);
    blocks_.clear();
    std::string().swap(small_);
    last_ = size_ = 0;
}

void OrderedOutput::WriteOut(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // The callers wake the waiting tasks, under the lock, so none misses it.
            failed_ = errno;
            throw OutputFailed {failed_};
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

// Under the lock, with the head done: report it, and on through the finished tasks
// behind it. A task becomes the head only once everything before it is out, so
// from then on it may write on its own.
void OrderedOutput::Advance() {
    size_t head = head_;
    for (;;) {
        auto it = waiting_.find(head);
        if (it == waiting_.end() || !it->second.done) break;
        Task& task = it->second;
        task.held.WriteTo([this](std::string_view bytes) { WriteOut(bytes); });
        held_ -= task.held.Size();
        --finished_;
        report_(head, task.outcome);
        waiting_.erase(it);
        head_ = ++head;
    }
    turn_.notify_all();
}

void OrderedOutput::Write(size_t task, std::string_view bytes) {
    if (bytes.empty()) return;
    CheckFailed();
    Held held;
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            CheckFailed();
            if (task == head_) break;
            if (held_ + bytes.size() <= kHoldTotal || held_ == 0) {
                waiting_[task].held.Append(bytes);
                held_ += bytes.size();
                return;
            }
            turn_.wait(lock);
        }
        // The head: what it kept goes out first.
        if (auto it = waiting_.find(task); it != waiting_.end()) {
            held = std::move(it->second.held);
            held_ -= held.Size();
            waiting_.erase(it);
            turn_.notify_all();
        }
    }
    try {
        held.WriteTo([this](std::string_view piece) { WriteOut(piece); });
        WriteOut(bytes);
    } catch (const OutputFailed&) {
        std::lock_guard lock(mutex_);
        turn_.notify_all();
        throw;
    }
}

void OrderedOutput::Finish(size_t task, const Outcome& outcome) {
    std::unique_lock lock(mutex_);
    turn_.wait(lock, [&] { return task == head_ || finished_ < kFinishedWaiting || failed_; });
    CheckFailed();
    Task& t = waiting_[task];
    t.done = true;
    t.outcome = outcome;
    ++finished_;
    if (task != head_) return;
    try {
        Advance();
    } catch (const OutputFailed&) {
        turn_.notify_all();
        throw;
    }
}
