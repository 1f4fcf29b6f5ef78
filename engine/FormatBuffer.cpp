#include "FormatBuffer.h"

#include "Exceptions.h"
#include "StreamFormatter.h"

#include "sys/File.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr size_t kChunk = size_t(1) << 18;

void Drain(StreamFormatter& formatter, AnsiString& out, const AnsiString& path, size_t limit) {
    const std::string_view ready = formatter.Ready();
    if (out.size() + ready.size() > limit) throw EFileTooLarge(path, limit, true);
    out.append(ready);
    formatter.Take();
}

} // namespace

AnsiString FormatSourceBuffer(const AnsiString& path, IndentSettings settings, size_t limit, const Clock& clock) {
    sys::File in = sys::File::Open(path, sys::kRead);
    if (!in) throw EFOpenError(path, sys::LastError());
    sys::FileInfo info;
    if (!in.Info(info)) throw EFOpenError(path, sys::LastError());
    if (info.IsFolder()) throw EFOpenError(path, EISDIR);
    const size_t size = info.IsRegular() ? size_t(info.size) : 0;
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
        const int64_t n = in.Read(chunk.get(), kChunk);
        if (n < 0) throw EReadError(sys::LastError());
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
