#include "FormatBuffer.h"

#include "Exceptions.h"
#include "ReadBuffer.h"
#include "StreamFormatter.h"

#include "sys/File.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr size_t kChunk = size_t(1) << 18;

void Drain(StreamFormatter& formatter, size_t& total, const AnsiString& path, size_t limit,
           const std::function<void(std::string_view)>& append) {
    const std::string_view ready = formatter.Ready();
    total += ready.size();
    if (total > limit) throw EFileTooLarge(path, limit, true);
    append(ready);
    formatter.Take();
}

} // namespace

void FormatSourceInto(const AnsiString& path, IndentSettings settings, size_t limit, const Clock& clock,
                      const std::function<void(std::string_view)>& append,
                      const std::function<void(std::string_view)>& restamp, size_t* fileSize) {
    // Opened without waiting: a FIFO would block the window here for good, until
    // a writer came. Only a regular file is read; a FIFO, a device (/dev/zero
    // never ends) or a folder is refused before a byte is read.
    sys::File in = sys::File::Open(path, sys::kRead | sys::kNonBlocking);
    if (!in) throw EFOpenError(path, sys::LastError());
    sys::FileInfo info;
    if (!in.Info(info)) throw EFOpenError(path, sys::LastError());
    if (info.IsFolder()) throw EFOpenError(path, EISDIR);
    if (!info.IsRegular()) throw EFOpenError(path, EINVAL);
    in.SetBlocking();
    const size_t size = size_t(info.size);
    if (size > limit) throw EFileTooLarge(path, limit, false);
    if (fileSize) *fileSize = size;

    StreamFormatter formatter(settings, kLineEnd);
    // The stamp goes first but its time is taken last: a stand-in of the same
    // length now, the real one written over it at the end.
    formatter.WriteStamp(TDateTime {2000, 1, 1, 0, 0, 0});
    size_t total = 0;
    Drain(formatter, total, path, limit, append);

    const ReadBuffer chunk = MakeReadBuffer(kChunk);
    for (;;) {
        const int64_t n = in.Read(chunk.get(), kChunk);
        if (n < 0) throw EReadError(sys::LastError());
        if (n == 0) break;
        const bool more = formatter.Feed(std::string_view(chunk.get(), size_t(n)));
        Drain(formatter, total, path, limit, append);
        if (!more) break; // a NUL byte ends the text
    }
    formatter.Finish();
    Drain(formatter, total, path, limit, append);

    StreamFormatter stamp(settings, kLineEnd);
    stamp.WriteStamp(clock());
    restamp(stamp.Ready());
}

AnsiString FormatSourceBuffer(const AnsiString& path, IndentSettings settings, size_t limit, const Clock& clock) {
    AnsiString out;
    size_t stampSize = 0;
    size_t fileSize = 0;
    bool first = true;
    FormatSourceInto(
        path, settings, limit, clock,
        [&](std::string_view piece) {
            if (first) {
                first = false;
                stampSize = piece.size();
                out.reserve(std::min(limit, fileSize + fileSize / 4 + 256));
            }
            out.append(piece);
        },
        [&](std::string_view when) {
            if (when.size() == stampSize) std::memcpy(out.data(), when.data(), stampSize);
            else out.replace(0, stampSize, when);
        },
        &fileSize);
    return out;
}
