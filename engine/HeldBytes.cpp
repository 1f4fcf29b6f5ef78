#include "HeldBytes.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace {

constexpr size_t kPiece = 1 << 16;

[[noreturn]] void Fail(const char* what) {
    throw std::runtime_error(std::string("cannot hold back bytes in a temporary file: ") + what + ": " +
                             std::strerror(errno));
}

// An unnamed file in TMPDIR (or /tmp): nothing is left behind, whatever ends the process.
int OpenUnnamed() {
    const char* dir = std::getenv("TMPDIR");
    if (!dir || !*dir) dir = "/tmp";
    int fd = -1;
#if defined(O_TMPFILE)
    fd = ::open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
#endif
    std::string path = std::string(dir) + "/quolmar-held-XXXXXX";
    fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) Fail("create");
    ::unlink(path.c_str());
    return fd;
}

} // namespace

HeldBytes::~HeldBytes() {
    if (fd_ >= 0) ::close(fd_);
}

void HeldBytes::Append(std::string_view bytes) {
    if (spilled_ == 0 && held_.size() + bytes.size() <= memory_) {
        held_.append(bytes);
        return;
    }
    Spill(bytes);
}

void HeldBytes::Spill(std::string_view bytes) {
    if (fd_ < 0) fd_ = OpenUnnamed();
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(spilled_));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            Fail("write");
        }
        spilled_ += static_cast<uint64_t>(n);
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

void HeldBytes::Drain(const std::function<void(std::string_view)>& write) {
    if (!held_.empty()) write(held_);
    if (spilled_) {
        if (!piece_) piece_.reset(new char[kPiece]);
        for (uint64_t at = 0; at < spilled_;) {
            const size_t want = static_cast<size_t>(std::min<uint64_t>(kPiece, spilled_ - at));
            const ssize_t n = ::pread(fd_, piece_.get(), want, static_cast<off_t>(at));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (n == 0) errno = EIO;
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
        if (::ftruncate(fd_, 0) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
        spilled_ = 0;
    }
}
