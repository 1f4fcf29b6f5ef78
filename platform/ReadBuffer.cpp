#include "ReadBuffer.h"

namespace {

struct Kept {
    char* block;
    size_t size;
};
// Trivially destroyed: nothing runs at the thread's end but what its owner calls.
thread_local Kept kept[static_cast<size_t>(ReadUse::Count)];

} // namespace

char* ThreadReadBlock(ReadUse use, size_t size) {
    Kept& k = kept[static_cast<size_t>(use)];
    if (!k.block || k.size < size) {
        ReadBuffer fresh = MakeReadBuffer(size); // first, so that a failure keeps the old one
        ReadBuffer(k.block).reset();
        k = {fresh.release(), size};
    }
    return k.block;
}

void ReleaseThreadReadBlocks() noexcept {
    for (Kept& k : kept) {
        ReadBuffer(k.block).reset();
        k = {nullptr, 0};
    }
}
