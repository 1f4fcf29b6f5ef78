/*
 * Gives the text size limit: the fixed one when nonzero, else available memory over 3, but never
 * under 16 MiB.
 */
#include "MemoryLimit.h"

#include "sys/Process.h"

#include <algorithm>

namespace {
size_t fixedLimit = 0;
} // namespace

size_t TextSizeLimit() {
    if (fixedLimit) return fixedLimit;
    constexpr size_t kPeakPerTextByte = 3; // the rewrite's, the largest
    return std::max(sys::AvailableMemory() / kPeakPerTextByte, size_t(16) << 20);
}

void SetTextSizeLimit(size_t bytes) { fixedLimit = bytes; }
