#pragma once
// Where the formatter writes: one growing block filled through a pointer (a
// std::string would zero every byte it grows by), with slack past the end so that
// a line can be stored sixteen bytes at a time. With a drain set, the bytes are
// handed on whenever about that many are ready, and the block stays that size.
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

class OutputBuffer {
public:
    using Drain = std::function<void(std::string_view)>;
    // Room past the end of every reservation.
    static constexpr size_t kSlack = 128;

    // Room for `more` bytes and the slack; Advance then says how many were written.
    char* Reserve(size_t more) {
        if (capacity_ - size_ < more + kSlack) [[unlikely]]
            Grow(more);
        return data_.get() + size_;
    }
    void Advance(size_t bytes) { size_ += bytes; }
    // A loop's own cursor, after a Reserve: write from Cursor() up to Limit() (the
    // slack lies past it), then Close where the writing stopped.
    char* Cursor() const { return data_.get() + size_; }
    char* Limit() const { return data_.get() + capacity_ - kSlack; }
    void Close(const char* at) { size_ = static_cast<size_t>(at - data_.get()); }
    void Append(std::string_view bytes);

    void DrainTo(Drain drain, size_t bytes) {
        drain_ = std::move(drain);
        drainAt_ = bytes;
    }

    // Bytes not yet taken; Take() after writing them out.
    std::string_view Ready() const { return {data_.get(), size_}; }
    void Take() { size_ = 0; }

private:
    void Grow(size_t more);

    std::unique_ptr<char[]> data_;
    size_t size_ = 0;
    size_t capacity_ = 0;
    Drain drain_;
    size_t drainAt_ = 0;
};
