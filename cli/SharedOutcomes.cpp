/*
 * Holds the outcomes later names will share: Expect adds an empty entry, Set fills only entries
 * that exist, and Await blocks until its entry is filled.
 */
#include "SharedOutcomes.h"

void SharedOutcomes::Expect(size_t task) {
    std::lock_guard lock(mutex_);
    outcomes_.try_emplace(task);
}

void SharedOutcomes::Set(size_t task, const Outcome& outcome) {
    std::lock_guard lock(mutex_);
    auto it = outcomes_.find(task);
    if (it == outcomes_.end()) return;
    it->second = outcome;
    changed_.notify_all();
}

Outcome SharedOutcomes::Await(size_t task) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] {
        auto it = outcomes_.find(task);
        return it == outcomes_.end() || it->second.has_value();
    });
    auto it = outcomes_.find(task);
    // A missing entry ends the wait at once as a failure.
    return it == outcomes_.end() ? Outcome {Result::Failed, "lost outcome"} : *it->second;
}
