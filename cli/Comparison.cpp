#include "Comparison.h"

#include "FileError.h"

#include <cstring>
#include <unistd.h>

namespace {
constexpr size_t kPiece = 1 << 18;
}

// Reads the file's bytes at the current offset and compares them piece by piece.
bool Comparison::Same(std::string_view bytes) {
    if (offset_ + static_cast<off_t>(bytes.size()) > size_) return false;
    if (buffer_.size() < kPiece) buffer_.resize(kPiece);
    for (size_t done = 0; done < bytes.size();) {
        const size_t want = std::min(kPiece, bytes.size() - done);
        ssize_t n = ::pread(original_, buffer_.data(), want, offset_ + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ThrowSystemError("read error");
        if (n == 0) return false; // the file shrank meanwhile
        if (std::memcmp(buffer_.data(), bytes.data() + done, static_cast<size_t>(n)) != 0) return false;
        done += static_cast<size_t>(n);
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
    offset_ += static_cast<off_t>(bytes.size());
}

bool Comparison::Finish() {
    if (!differs_ && offset_ != size_) {
        // The formatted text is a shorter prefix of the file.
        differs_ = true;
        Diverged(offset_);
    }
    return !differs_;
}
