// The one create made to fail for a test (FailCreatingForTesting), shared by every system.
#include "File.h"

#include <atomic>
#include <mutex>

namespace sys {
namespace {

std::atomic<bool> armed {false}; // read first, so that every other Open costs one load
std::mutex guard;
std::string failPath;
int failError = 0;

} // namespace

void FailCreatingForTesting(const std::string& path, int error) {
    const std::lock_guard<std::mutex> lock(guard);
    failPath = path;
    failError = error;
    armed.store(true);
}

namespace detail {

bool CreateFails(const std::string& path) {
    if (!armed.load(std::memory_order_relaxed)) return false;
    const std::lock_guard<std::mutex> lock(guard);
    if (!armed.load() || path != failPath) return false;
    armed.store(false);
    SetLastError(failError);
    return true;
}

} // namespace detail
} // namespace sys
