/*
 * Runs one function on several threads at once, the caller's among them, and keeps only the first
 * exception any thread lets out, raising it here after every thread has joined.
 */
#include "Parallel.h"

#include "ReadBuffer.h"

#include <exception>
#include <mutex>
#include <thread>
#include <vector>

void RunOnThreads(unsigned threads, const std::function<void()>& work) {
    std::exception_ptr first;
    std::mutex firstMutex;
    auto guarded = [&] {
        try {
            work();
        } catch (...) {
            std::lock_guard lock(firstMutex);
            // Later exceptions are dropped; the lock keeps two threads from setting first at once.
            if (!first) first = std::current_exception();
        }
    };
    std::vector<std::thread> others;
    for (unsigned t = 1; t < threads; ++t)
        others.emplace_back([&] {
            guarded();
            ReleaseThreadReadBlocks();
        });
    guarded();
    for (std::thread& thread : others) thread.join();
    if (first) std::rethrow_exception(first);
}
