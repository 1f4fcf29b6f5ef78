#include "InputFile.h"

#include "FileError.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

struct Closer {
    int& fd;
    bool armed = true;
    ~Closer() {
        if (armed && fd >= 0) ::close(fd);
    }
};

} // namespace

InputFile::InputFile(const std::string& path, bool regularOnly) {
    // Opening a FIFO without a writer, or some devices, blocks: learn the type first.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) ThrowSystemError("");
    Closer closer {fd_};
    if (::fstat(fd_, &info_) != 0) ThrowSystemError("");
    if (S_ISDIR(info_.st_mode)) ThrowSystemError("", EISDIR);
    if (regularOnly && !S_ISREG(info_.st_mode)) throw FileError {"not a regular file: left untouched"};
    if (S_ISFIFO(info_.st_mode)) {
        // Read a FIFO as cat does: wait for its writer. A non-blocking descriptor
        // would see the end at once while nobody has opened it for writing yet.
        int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) ThrowSystemError("");
        ::close(fd_);
        fd_ = fd;
        if (::fstat(fd_, &info_) != 0) ThrowSystemError("");
        if (!S_ISFIFO(info_.st_mode)) throw FileError {"the file changed while it was opened"};
    } else if (!S_ISREG(info_.st_mode)) {
        // A regular file reads the same either way; a device must block again.
        if (::fcntl(fd_, F_SETFL, 0) != 0) ThrowSystemError("");
    }
    closer.armed = false;
}

InputFile::~InputFile() { ::close(fd_); }
