#include "Check.h"

#include "Comparison.h"
#include "FileError.h"
#include "InputFile.h"
#include "Pump.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// Stops formatting at the first difference.
class Verdict : public Comparison {
public:
    using Comparison::Comparison;
    bool Satisfied() const override { return Differs(); }
};

// A pipe or a device cannot be read twice: its bytes go to an unnamed file first,
// which both the formatter and the comparison then read. Returns that file's fd.
int Spool(int in) {
    const char* folder = std::getenv("TMPDIR");
    if (!folder || !*folder) folder = "/tmp";
    int fd = ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) { // a file system without unnamed files
        std::string name = std::string(folder) + "/.quolmar-check-XXXXXX";
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) ::unlink(name.c_str());
    }
    if (fd < 0) ThrowSystemError(std::string("cannot make a temporary file in ") + folder);
    auto buffer = std::make_unique_for_overwrite<char[]>(1 << 16);
    for (;;) {
        ssize_t n = ::read(in, buffer.get(), 1 << 16);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int error = errno;
            ::close(fd);
            ThrowSystemError("read error", error);
        }
        if (n == 0) break;
        // The text ends at a NUL byte: copied with it, so that the check reports it,
        // and nothing after it is read (a device may never end).
        const void* nul = std::memchr(buffer.get(), 0, static_cast<size_t>(n));
        if (nul) n = static_cast<const char*>(nul) - buffer.get() + 1;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(fd, buffer.get() + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) {
                int error = errno;
                ::close(fd);
                ThrowSystemError(std::string("cannot write a temporary file in ") + folder, error);
            }
            done += w;
        }
        if (nul) break;
    }
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

Result Compare(int fd, const Options& options) {
    Verdict verdict(fd);
    if (!PumpFormatted(fd, options, false, verdict))
        throw FileError {"holds a NUL byte: not checked (the text would end there)"};
    return verdict.Finish() ? Result::Unchanged : Result::Differs;
}

} // namespace

Result CheckFile(const std::string& path, const Options& options) {
    InputFile in(path);
    if (S_ISREG(in.Info().st_mode)) return Compare(in.Fd(), options);
    const int copy = Spool(in.Fd());
    try {
        Result result = Compare(copy, options);
        ::close(copy);
        return result;
    } catch (...) {
        ::close(copy);
        throw;
    }
}
