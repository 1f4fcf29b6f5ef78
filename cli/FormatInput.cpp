#include "FormatInput.h"

#include "FileError.h"
#include "LineStream.h"
#include "ReadBuffer.h"
#include "StreamFormatter.h"

#include <cstring>
#include <span>
#include <string>

namespace {

// Read and output buffers per task: large for few tasks (fewer calls), small for
// many, so that even -j 256 keeps the total within a few tens of megabytes.
constexpr size_t kChunk = 1 << 17;
constexpr size_t kFlushAt = 1 << 18;
constexpr size_t kSmallChunk = 1 << 15;

// Reads once; 0 at the end. Raises FileError.
size_t ReadSome(sys::File& in, std::span<char> buffer) {
    const int64_t n = in.Read(buffer.data(), buffer.size());
    if (n < 0) ThrowSystemError("read error");
    return static_cast<size_t>(n);
}

// The sink needs no more formatted text: only a NUL byte further on still matters.
bool RestHoldsNul(sys::File& in, std::span<char> buffer) {
    while (size_t n = ReadSome(in, buffer))
        if (std::memchr(buffer.data(), 0, n)) return true;
    return false;
}

} // namespace

namespace {
bool smallBuffers = false;
}

void UseSmallBuffers(bool small) { smallBuffers = small; }

bool FormatInput(sys::File& in, const FileFormat& format, bool stamp, Sink& sink, std::optional<FormatTally>* tally,
                 bool toTheEnd) {
    // Only some lines: the others keep their own line ends, which streaming drops.
    // Kept lines: the rules need whole lines to tell them.
    if (!format.lines.Empty() || format.keep.Any()) return WriteFormattedLines(in, format, sink, tally, toTheEnd);
    const bool many = smallBuffers;
    const size_t size = many ? kSmallChunk : kChunk;
    const std::span<char> buffer(ThreadReadBlock(ReadUse::Format, size), size);
    StreamFormatter formatter(format.settings, format.eol);
    formatter.PadBlankLines(format.padBlankLines);
    formatter.DrainTo([&sink](std::string_view bytes) { sink.Write(bytes); }, many ? kSmallChunk : kFlushAt);
    if (stamp) formatter.WriteStamp(format.stampTime);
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
        if (!toTheEnd && sink.HasEnough()) return !RestHoldsNul(in, buffer);
    }
    formatter.Finish();
    sink.Write(formatter.Ready());
    formatter.Take();
    if (tally) *tally = formatter.Tally();
    return !formatter.StoppedAtNul();
}
