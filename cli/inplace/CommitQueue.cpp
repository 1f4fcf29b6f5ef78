#include "CommitQueue.h"

#include <chrono>
#include <utility>

CommitQueue::~CommitQueue() {
    try {
        Drain();
    } catch (...) {
    }
}

void CommitQueue::Add(size_t task, std::unique_ptr<PendingRewrite> rewrite) {
    std::unique_lock lock(mutex_);
    if (!thread_.joinable()) thread_ = std::thread(&CommitQueue::Loop, this);
    changed_.wait(lock, [&] { return waiting_.empty() || (waiting_.size() < kMaxWaiting && bytes_ < kMaxWaitingBytes); });
    bytes_ += static_cast<size_t>(rewrite->info.size);
    waiting_.emplace_back(task, std::move(rewrite));
    // The committer waits for the first rewrite, then for a batch's worth.
    if (waiting_.size() == 1 || waiting_.size() >= kGatherFiles) changed_.notify_all();
}

void CommitQueue::Drain() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        changed_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void CommitQueue::Loop() {
    for (;;) {
        std::vector<std::pair<size_t, std::unique_ptr<PendingRewrite>>> batch;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return !waiting_.empty() || closing_; });
            if (waiting_.empty()) return;
            // Each batch flushes the file system a few times, which costs more than
            // formatting a file: a short wait lets the workers hand in more.
            changed_.wait_for(lock, kGather, [&] { return closing_ || waiting_.size() >= kGatherFiles; });
            batch.swap(waiting_);
            bytes_ = 0;
            changed_.notify_all();
        }
        std::vector<PendingRewrite*> rewrites;
        for (auto& [task, rewrite] : batch) rewrites.push_back(rewrite.get());
        const std::vector<Outcome> outcomes = CommitRewrites(rewrites);
        for (auto& [task, rewrite] : batch) rewrite.reset(); // temporary files gone before the report
        for (size_t i = 0; i < batch.size(); ++i) {
            try {
                finish_(batch[i].first, outcomes[i]);
            } catch (...) {
                if (!failure_) failure_ = std::current_exception();
            }
        }
    }
}
