/*
 * Grows the output block: without a drain it doubles and keeps its bytes, and with one the ready
 * bytes are handed on before any resizing.
 */
#include "OutputBuffer.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr size_t kInitialCapacity = 1 << 18;
}

void OutputBuffer::Grow(size_t more) {
    if (drain_ && size_) {
        drain_(Ready());
        size_ = 0;
        if (capacity_ >= more + kSlack) return;
    }
    // Without a drain the block doubles from at least 1 << 18 bytes; with one it is sized to
    // drainAt_. Either way it holds the pending bytes, the request and kSlack.
    const size_t capacity = std::max({drain_ ? drainAt_ : std::max(kInitialCapacity, capacity_ * 2), size_ + more + kSlack});
    std::unique_ptr<char[]> bigger(new char[capacity]);
    if (size_) std::memcpy(bigger.get(), data_.get(), size_);
    data_ = std::move(bigger);
    capacity_ = capacity;
}

void OutputBuffer::Append(std::string_view bytes) {
    char* to = Reserve(bytes.size());
    if (!bytes.empty()) std::memcpy(to, bytes.data(), bytes.size());
    size_ += bytes.size();
}
