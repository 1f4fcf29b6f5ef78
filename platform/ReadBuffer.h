#pragma once
// Blocks that file reads land in, each starting on a page. The kernel copies a
// read's bytes with one string instruction, and on some processors that copy costs
// far more when its destination does not start on a cache line, as a heap block's
// does not (on AMD Zen 3, bench/floor-compare's last row: reading 16 bytes off a
// line took 2.7 times as long).
#include <cstddef>
#include <cstdint>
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

// The blocks a thread keeps from one file to the next, one for each use, so that
// many small files do not each pay for a fresh one. They are held in plain pointers,
// not in thread_local objects: under MinGW's emulated thread-local storage such an
// object's destructor can run after its storage has been freed, and then frees what
// it finds there. A thread frees its blocks with ReleaseThreadReadBlocks as it ends.
enum class ReadUse : uint8_t { Format, Compare, Copy, Look, Count };
// At least `size` bytes, not cleared; the same block again until a larger one is asked for.
char* ThreadReadBlock(ReadUse use, size_t size);
void ReleaseThreadReadBlocks() noexcept;
