#include "MemoryLimit.h"

#include "sys/Process.h"

#include <algorithm>

namespace {
size_t fixedLimit = 0;
} // namespace

size_t TextSizeLimit() {
    if (fixedLimit) return fixedLimit;
    return std::max(sys::AvailableMemory() / 4, size_t(16) << 20);
}

void SetTextSizeLimit(size_t bytes) { fixedLimit = bytes; }
