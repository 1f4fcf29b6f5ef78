#pragma once
// The last steps of -i, taken for many files at once: flushing each file to disk
// on its own costs more than formatting it. Workers hand in prepared rewrites;
// one thread takes whatever is waiting as a batch (more gather while it flushes)
// and commits it, then reports each file's outcome.
#include "InPlace.h"
#include "Outcome.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CommitQueue {
public:
    using Finish = std::function<void(size_t task, const Outcome&)>;
    explicit CommitQueue(Finish finish) : finish_(std::move(finish)) {}
    ~CommitQueue();
    CommitQueue(const CommitQueue&) = delete;
    CommitQueue& operator=(const CommitQueue&) = delete;

    // Waits while many rewrites, or many bytes, are waiting already, which bounds
    // the temporary files on disk.
    void Add(size_t task, std::unique_ptr<PendingRewrite> rewrite);
    // Commits what is left; every outcome is reported once this returns. Raises
    // what Finish raised.
    void Drain();

private:
    void Loop();

    static constexpr size_t kMaxWaiting = 1024;
    static constexpr std::chrono::milliseconds kGather {20};
    static constexpr size_t kGatherFiles = 256;
    static constexpr size_t kMaxWaitingBytes = 256 << 20;

    Finish finish_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<size_t, std::unique_ptr<PendingRewrite>>> waiting_;
    size_t bytes_ = 0; // of the files waiting
    bool closing_ = false;
    std::thread thread_;
    std::exception_ptr failure_;
};
