#include "OrderedOutput.h"

#include "sys/Process.h"

#include <algorithm>
#include <cstring>

OrderedOutput::OrderedOutput(sys::File out, Report report) : out_(std::move(out)), report_(std::move(report)) {
    // A pipe of the default 64 KiB wakes the reader for every few lines' worth of a
    // big output; a larger one (as far as the system allows) halves the cost of writing.
    out_.GrowPipe();
}

void OrderedOutput::Held::Append(std::string_view bytes) {
    if (blocks_.empty() && small_.size() + bytes.size() <= kSmall) {
        small_.append(bytes);
        size_ += bytes.size();
        return;
    }
    while (!bytes.empty()) {
        if (blocks_.empty() || last_ == kBlock) {
            blocks_.push_back(static_cast<char*>(sys::MapBlock(kBlock)));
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
    for (char* block : blocks_) sys::UnmapBlock(block, kBlock);
    blocks_.clear();
    std::string().swap(small_);
    last_ = size_ = 0;
}

void OrderedOutput::WriteOut(std::string_view bytes) {
    if (!out_.WriteAll(bytes)) {
        // The callers wake the waiting tasks, under the lock, so none misses it.
        failed_ = sys::LastError();
        throw OutputError(failed_);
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
    } catch (const OutputError&) {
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
    } catch (const OutputError&) {
        turn_.notify_all();
        throw;
    }
}
