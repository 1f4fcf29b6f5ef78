#pragma once
// A block that file reads land in, starting on a page. The kernel copies a read's
// bytes with one string instruction, and on some processors that copy costs three
// times as much when its destination does not start on a cache line (measured on
// AMD Zen 3: 50 MB read into a heap block, whose start lies 16 bytes past a line,
// took 0.15 s of system time against 0.05 s).
#include <cstddef>
#include <memory>
#include <new>

struct PageAlignedFree {
    static constexpr std::align_val_t kAlignment {4096};
    void operator()(char* block) const noexcept { ::operator delete[](block, kAlignment); }
};
using ReadBuffer = std::unique_ptr<char[], PageAlignedFree>;

// `size` bytes, not cleared.
inline ReadBuffer MakeReadBuffer(size_t size) {
    return ReadBuffer(static_cast<char*>(::operator new[](size, PageAlignedFree::kAlignment)));
}
