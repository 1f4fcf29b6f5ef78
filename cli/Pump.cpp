#include "Pump.h"

#include "FileError.h"
#include "StreamFormatter.h"
#include "WholeText.h"

#include <cstring>
#include <string>
#include <unistd.h>

namespace {

constexpr size_t kChunk = 1 << 17;
// Drained at this size: the output buffer stays in the cache, the writes stay few.
constexpr size_t kFlushAt = 1 << 16;

// Reads once; 0 at the end. Raises FileError.
size_t ReadSome(int in, std::string& buffer) {
    for (;;) {
        ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n >= 0) return static_cast<size_t>(n);
        if (errno != EINTR) ThrowSystemError("read error");
    }
}

// The sink needs no more formatted text: only a NUL byte further on still matters.
bool RestHoldsNul(int in, std::string& buffer) {
    while (size_t n = ReadSome(in, buffer))
        if (std::memchr(buffer.data(), 0, n)) return true;
    return false;
}

} // namespace

bool PumpFormatted(int in, const Options& options, bool stamp, Sink& sink) {
    // Only some lines: the others keep their own line ends, which streaming drops.
    if (!options.lines.Empty()) return WriteWholeFormatted(in, options, sink);
    thread_local std::string buffer(kChunk, '\0');
    StreamFormatter formatter(options.settings, options.eol);
    if (stamp) formatter.WriteStamp(options.stampTime);
    for (;;) {
        size_t n;
        try {
            n = ReadSome(in, buffer);
        } catch (const FileError&) {
            sink.Write(formatter.Ready());
            formatter.Take();
            throw;
        }
        if (n == 0) break;
        if (!formatter.Feed(std::string_view(buffer.data(), n))) break;
        if (formatter.Ready().size() >= kFlushAt) {
            sink.Write(formatter.Ready());
            formatter.Take();
        }
        if (sink.Satisfied()) return !RestHoldsNul(in, buffer);
    }
    formatter.Finish();
    sink.Write(formatter.Ready());
    formatter.Take();
    return !formatter.StoppedAtNul();
}
