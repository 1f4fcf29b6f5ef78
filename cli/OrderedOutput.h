#pragma once
// Hands the tasks' bytes (to a descriptor) and outcomes (to a reporter) on in task
// order, whichever thread gets there first, so -j N prints exactly what -j 1 prints.
// The task at the head writes straight through; the others keep their bytes until
// their turn. What they keep is bounded in total (kHoldTotal) and so is the number
// of finished tasks waiting for their turn: past either bound a task waits, and as
// the head never waits, the run always moves on.
#include "Errors.h"
#include "Outcome.h"
#include "Sink.h"
#include "sys/File.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class OrderedOutput {
public:
    using Report = std::function<void(size_t task, const Outcome&)>;
    OrderedOutput(sys::File out, Report report);

    // Raises OutputError: the run ends, as there is nowhere left to write to.
    void Write(size_t task, std::string_view bytes);
    // The task's last call. Raises OutputError.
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
    static constexpr size_t kHoldTotal = 8 << 20;
    static constexpr size_t kFinishedWaiting = 4096;

    // Held bytes: a small string first (most files' whole output), then fixed blocks
    // mapped from the system: no copying as they grow, and every block goes back to
    // the system when written, not to a heap that many threads have fragmented.
    class Held {
    public:
        Held() = default;
        Held(Held&& other) noexcept { *this = std::move(other); }
        Held& operator=(Held&& other) noexcept {
            if (this != &other) {
                Clear();
                small_.swap(other.small_);
                blocks_.swap(other.blocks_);
                std::swap(last_, other.last_);
                std::swap(size_, other.size_);
            }
            return *this;
        }
        ~Held() { Clear(); }
        size_t Size() const { return size_; }
        void Append(std::string_view bytes);
        template <class Write>
        void WriteTo(Write&& write) const {
            if (!small_.empty()) write(std::string_view(small_));
            for (size_t i = 0; i < blocks_.size(); ++i)
                write(std::string_view(blocks_[i], i + 1 == blocks_.size() ? last_ : kBlock));
        }
        void Clear();

    private:
        static constexpr size_t kSmall = 64 << 10;
        static constexpr size_t kBlock = 256 << 10;
        std::string small_;
        std::vector<char*> blocks_;
        size_t last_ = 0; // bytes in the last block
        size_t size_ = 0;
    };

    struct Task {
        Held held;
        bool done = false;
        Outcome outcome;
    };

    void WriteOut(std::string_view bytes);
    void Advance();
    void CheckFailed() const {
        if (failed_) throw OutputError(failed_);
    }

    sys::File out_;
    Report report_;
    // Only the tasks past the head that hold bytes or have finished: never all of them.
    std::unordered_map<size_t, Task> waiting_;
    size_t held_ = 0;
    size_t finished_ = 0;
    std::atomic<size_t> head_ {0};
    std::atomic<int> failed_ {0};
    std::mutex mutex_;
    std::condition_variable turn_;
};
