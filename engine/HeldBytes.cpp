/*
 * Bytes stay in the string held_ until the next append would push it past memory_ bytes. From then
 * on, every append goes to an unnamed temporary file at offset spilled_. Drain hands on the memory
 * part first and then reads the file back in 64 KiB pieces, so order is kept. Clear resets both.
 */
#include "HeldBytes.h"

#include "Errors.h"
#include "ReadBuffer.h"

#include <algorithm>
#include <cerrno>

namespace {

constexpr size_t kPiece = 1 << 16;

[[noreturn]] void Fail(const char* what) {
    ThrowSystemError(std::string("cannot hold back bytes in a temporary file: ") + what);
}

} // namespace

HeldBytes::~HeldBytes() = default;

void HeldBytes::Append(std::string_view bytes) {
    // Once anything has spilled, later bytes must follow it into the file; putting them back in
    // memory would reorder them on Drain.
    if (spilled_ == 0 && held_.size() + bytes.size() <= memory_) {
        held_.append(bytes);
        return;
    }
    Spill(bytes);
}

void HeldBytes::Spill(std::string_view bytes) {
    if (!file_) {
        file_ = sys::UnnamedTemporary();
        if (!file_) Fail("create");
    }
    // This is a positioned write at the current end, so spilled_ is both the file's length and the
    // next offset.
    if (!file_.WriteAllAt(bytes, spilled_)) Fail("write");
    spilled_ += bytes.size();
}

void HeldBytes::Drain(const std::function<void(std::string_view)>& write) {
    if (!held_.empty()) write(held_);
    if (spilled_) {
        if (!piece_) piece_ = MakeReadBuffer(kPiece);
        for (uint64_t at = 0; at < spilled_;) {
            const size_t want = static_cast<size_t>(std::min<uint64_t>(kPiece, spilled_ - at));
            const int64_t n = file_.ReadAt(piece_.get(), want, at);
            if (n <= 0) {
                // A read of nothing before spilled_ bytes means the file came up short; EIO is set
                // as the error before failing.
                if (n == 0) sys::SetLastError(EIO);
                Fail("read");
            }
            write(std::string_view(piece_.get(), static_cast<size_t>(n)));
            at += static_cast<uint64_t>(n);
        }
    }
    Clear();
}

void HeldBytes::Clear() {
    held_.clear();
    if (spilled_) {
        // Gives the disk space back at once; the file itself is kept for the next run.
        if (!file_.Truncate(0)) file_ = sys::File();
        spilled_ = 0;
    }
}
