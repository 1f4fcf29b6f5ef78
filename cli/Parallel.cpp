#include "Parallel.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <sched.h>
#include <thread>
#include <vector>

void RunParallel(size_t count, unsigned jobs, const std::function<void(size_t)>& task) {
    if (jobs <= 1 || count <= 1) {
        for (size_t i = 0; i < count; ++i) task(i);
        return;
    }
    std::atomic<size_t> next {0};
    std::atomic<bool> stop {false};
    std::exception_ptr first;
    std::mutex firstMutex;
    auto worker = [&] {
        while (!stop) {
            const size_t i = next++;
            if (i >= count) return;
            try {
                task(i);
            } catch (...) {
                std::lock_guard lock(firstMutex);
                if (!first) first = std::current_exception();
                stop = true;
            }
        }
    };
    std::vector<std::thread> threads;
    const size_t n = std::min<size_t>(jobs, count);
    for (size_t t = 1; t < n; ++t) threads.emplace_back(worker);
    worker();
    for (std::thread& thread : threads) thread.join();
    if (first) std::rethrow_exception(first);
}

unsigned AvailableCores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}
