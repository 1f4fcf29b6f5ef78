/*
 * Streams each named file, or standard input when none is named, through its own StreamFormatter
 * to standard output in argument order, reusing one read buffer. A file that cannot be opened or
 * read is reported and sets status 2 while the rest go on; a failed write throws OutputFailed out
 * of every loop and ends the run.
 */
#include "FormatStream.h"

#include "StreamFormatter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kChunk = 1 << 18;
constexpr size_t kFlushAt = 1 << 18;

// An output failure ends the run: there is nowhere left to write to.
struct OutputFailed {
    int error;
};

void WriteAll(int fd, std::string& data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left) {
        // write may take fewer bytes than asked; the loop moves on by what it took and retries
        // after EINTR.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw OutputFailed {errno};
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // Clearing marks the pending output as written, so the formatter appends after it afresh.
    data.clear();
}

void Report(const std::string& name, int error) {
    std::fprintf(stderr, "quolmar-indent: %s: %s\n", name.c_str(), std::strerror(error));
}

// Streams one input; returns false (after reporting) when it could not be read.
bool FormatOne(int in, const std::string& name, const Options& options, std::string& buffer) {
    StreamFormatter formatter(options.settings, options.eol);
    if (options.stamp) formatter.WriteStamp(Now());
    for (;;) {
        ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            int error = errno;
            // The text formatted before the failure is still written, so the output holds the
            // input's formatted start.
            WriteAll(STDOUT_FILENO, formatter.Output());
            Report(name, error);
            return false;
        }
        if (n == 0) break;
        bool more = formatter.Feed(std::string_view(buffer.data(), static_cast<size_t>(n)));
        // Flushing once kFlushAt bytes wait bounds memory per input rather than holding all its
        // output.
        if (formatter.Output().size() >= kFlushAt) WriteAll(STDOUT_FILENO, formatter.Output());
        if (!more) break;
    }
    formatter.Finish();
    WriteAll(STDOUT_FILENO, formatter.Output());
    return true;
}

} // namespace

int FormatToStandardOutput(const Options& options) {
    std::vector<std::string> files = options.files;
    if (files.empty()) files.emplace_back("-");
    std::string buffer(kChunk, '\0');
    int status = 0;
    try {
        for (const std::string& name : files) {
            if (name == "-") {
                if (!FormatOne(STDIN_FILENO, "standard input", options, buffer)) status = 2;
                continue;
            }
            int in = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
            if (in < 0) {
                Report(name, errno);
                status = 2;
                continue;
            }
            struct stat info {};
            // Opening a folder read-only succeeds, so it is refused here with EISDIR.
            if (::fstat(in, &info) == 0 && S_ISDIR(info.st_mode)) {
                ::close(in);
                Report(name, EISDIR);
                status = 2;
                continue;
            }
            if (!FormatOne(in, name, options, buffer)) status = 2;
            ::close(in);
        }
    } catch (const OutputFailed& failure) {
        std::fprintf(stderr, "quolmar-indent: write error: %s\n", std::strerror(failure.error));
        return 2;
    }
    return status;
}
