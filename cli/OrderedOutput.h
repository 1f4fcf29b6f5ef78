#pragma once
// Hands the tasks' bytes (to a descriptor) and outcomes (to a reporter) on in task
// order, whichever thread gets there first, so -j N prints exactly what -j 1 prints.
// The task at the head writes straight through; the others keep their bytes until
// their turn, and wait once they hold kHoldLimit, which bounds the memory.
// A task's held bytes belong to its own thread until it finishes, so writing takes
// no lock; only finishing (and waiting for a turn) does.
#include "Outcome.h"
#include "Sink.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Writing the output failed: the run ends, as there is nowhere left to write to.
struct OutputFailed {
    int error;
};

class OrderedOutput {
public:
    using Report = std::function<void(size_t task, const Outcome&)>;
    OrderedOutput(size_t tasks, int fd, Report report);

    // Raises OutputFailed.
    void Write(size_t task, std::string_view bytes);
    // The task's last call. Raises OutputFailed.
    void Finish(size_t task, const Outcome& outcome);

    // A Sink writing for one task.
    class Slot : public Sink {
    public:
        Slot(OrderedOutput& out, size_t task) : out_(out), task_(task) {}
        void Write(std::string_view bytes) override { out_.Write(task_, bytes); }

    private:
        OrderedOutput& out_;
        size_t task_;
    };

private:
    static constexpr size_t kHoldLimit = 4 << 20;

    struct Task {
        std::string held;
        bool done = false;
        Outcome outcome;
    };

    void WriteOut(std::string_view bytes);
    void Advance();

    int fd_;
    Report report_;
    std::vector<Task> tasks_;
    std::atomic<size_t> head_ {0};
    std::atomic<int> failed_ {0};
    std::mutex mutex_;
    std::condition_variable turn_;
};
