#include "FormatBuffer.h"

#include "Exceptions.h"
#include "StreamFormatter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr size_t kChunk = size_t(1) << 18;

struct File {
    int fd;
    ~File() {
        if (fd >= 0) ::close(fd);
    }
};

void Drain(StreamFormatter& formatter, AnsiString& out, const AnsiString& path, size_t limit) {
    const std::string_view ready = formatter.Ready();
    if (out.size() + ready.size() > limit) throw EFileTooLarge(path, limit, true);
    out.append(ready);
    formatter.Take();
}

} // namespace

AnsiString FormatSourceBuffer(const AnsiString& path, IndentSettings settings, size_t limit, const Clock& clock) {
    // Opened without waiting: a FIFO would block the window here for good, until
    // a writer came. Only a regular file is read; a FIFO, a device (/dev/zero
    // never ends) or a folder is refused before a byte is read.
    File in {::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (in.fd < 0) throw EFOpenError(path, errno);
    struct stat info {};
    if (::fstat(in.fd, &info) != 0) throw EFOpenError(path, errno);
    if (S_ISDIR(info.st_mode)) throw EFOpenError(path, EISDIR);
    if (!S_ISREG(info.st_mode)) throw EFOpenError(path, EINVAL);
    const int flags = ::fcntl(in.fd, F_GETFL);
    if (flags >= 0) ::fcntl(in.fd, F_SETFL, flags & ~O_NONBLOCK);
    const size_t size = size_t(info.st_size);
    if (size > limit) throw EFileTooLarge(path, limit, false);

    StreamFormatter formatter(settings, kLineEnd);
    // The stamp goes first but its time is taken last: a stand-in of the same
    // length now, the real one written over it at the end.
    formatter.WriteStamp(TDateTime {2000, 1, 1, 0, 0, 0});
    AnsiString out;
    out.reserve(std::min(limit, size + size / 4 + 256));
    Drain(formatter, out, path, limit);
    const size_t stampSize = out.size();

    std::unique_ptr<char[]> chunk(new char[kChunk]);
    for (;;) {
        const ssize_t n = ::read(in.fd, chunk.get(), kChunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw EReadError(errno);
        }
        if (n == 0) break;
        const bool more = formatter.Feed(std::string_view(chunk.get(), size_t(n)));
        Drain(formatter, out, path, limit);
        if (!more) break; // a NUL byte ends the text
    }
    formatter.Finish();
    Drain(formatter, out, path, limit);

    StreamFormatter stamp(settings, kLineEnd);
    stamp.WriteStamp(clock());
    const std::string_view when = stamp.Ready();
    if (when.size() == stampSize) std::memcpy(out.data(), when.data(), stampSize);
    else out.replace(0, stampSize, when);
    return out;
}
