#pragma once
// With -i, a file reached under two names (hard links, a FILE named twice) is
// rewritten once, under its first name; the later names wait for that outcome.
// Only the outcomes a later name will ask for are kept, so a long run keeps next
// to nothing.
#include "Outcome.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>

class SharedOutcomes {
public:
    // Before the task is handed out, so that a later name finds its entry.
    void Expect(size_t task);
    void Set(size_t task, const Outcome& outcome);
    // The earlier task has been handed out already, so it ends without this one.
    Outcome Await(size_t task);

private:
    std::map<size_t, std::optional<Outcome>> outcomes_;
    std::mutex mutex_;
    std::condition_variable changed_;
};
