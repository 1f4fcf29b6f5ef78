#include "Comparison.h"

#include "FileError.h"
#include "ReadBuffer.h"

#include <cstring>
#include <memory>

namespace {

constexpr size_t kPiece = 1 << 18;

// One buffer per thread, never cleared: many tiny files would otherwise pay for
// zeroing it once each. One byte more than a piece, to see whether the file ends.
char* Piece() { return ThreadReadBlock(ReadUse::Compare, kPiece + 1); }

} // namespace

// Reads the file's bytes at the current offset and compares them piece by piece.
// Each read asks for one byte more, so that a file ending right there needs no
// further read to tell.
bool Comparison::Same(std::string_view bytes) {
    char* buffer = Piece();
    for (size_t done = 0; done < bytes.size();) {
        const size_t want = std::min(kPiece, bytes.size() - done);
        const uint64_t at = offset_ + done;
        const int64_t n = original_.ReadAt(buffer, want + 1, at);
        if (n < 0) ThrowSystemError("read error");
        if (static_cast<size_t>(n) < want) return false; // the file ends first
        if (std::memcmp(buffer, bytes.data() + done, want) != 0) return false;
        if (static_cast<size_t>(n) == want) end_ = static_cast<int64_t>(at + want);
        done += want;
    }
    return true;
}

void Comparison::Write(std::string_view bytes) {
    if (bytes.empty()) return;
    if (!differs_ && !Same(bytes)) {
        differs_ = true;
        Diverged(offset_);
    }
    if (differs_) Rest(bytes);
    offset_ += bytes.size();
}

bool Comparison::Finish() {
    if (!differs_ && end_ != static_cast<int64_t>(offset_)) {
        // The formatted text may be a shorter prefix of the file.
        char byte;
        const int64_t n = original_.ReadAt(&byte, 1, offset_);
        if (n < 0) ThrowSystemError("read error");
        if (n > 0) {
            differs_ = true;
            Diverged(offset_);
        }
    }
    return !differs_;
}
