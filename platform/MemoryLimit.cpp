#include "MemoryLimit.h"

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {

size_t fixedLimit = 0;

// MemAvailable from /proc/meminfo, else all physical memory.
size_t AvailableMemory() {
    if (std::FILE* f = std::fopen("/proc/meminfo", "r")) {
        char line[256];
        unsigned long long kb = 0;
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) break;
        std::fclose(f);
        if (kb) return size_t(kb) * 1024;
    }
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? size_t(pages) * size_t(size) : size_t(1) << 30;
}

} // namespace

size_t TextSizeLimit() {
    if (fixedLimit) return fixedLimit;
    size_t memory = AvailableMemory();
    rlimit address {};
    if (getrlimit(RLIMIT_AS, &address) == 0 && address.rlim_cur != RLIM_INFINITY)
        memory = std::min(memory, size_t(address.rlim_cur));
    constexpr size_t kPeakPerTextByte = 3; // the rewrite's, the largest
    return std::max(memory / kPeakPerTextByte, size_t(16) << 20);
}

void SetTextSizeLimit(size_t bytes) { fixedLimit = bytes; }
