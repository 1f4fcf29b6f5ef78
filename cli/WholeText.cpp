#include "WholeText.h"

#include "FileError.h"
#include "StreamFormatter.h"

#include <unistd.h>

namespace {

std::string ReadAll(int in) {
    std::string bytes;
    constexpr size_t kChunk = 1 << 17;
    for (;;) {
        const size_t at = bytes.size();
        bytes.resize(at + kChunk);
        const ssize_t n = ::read(in, bytes.data() + at, kChunk);
        if (n < 0 && errno == EINTR) {
            bytes.resize(at);
            continue;
        }
        if (n < 0) ThrowSystemError("read error");
        bytes.resize(at + static_cast<size_t>(n));
        if (n == 0) return bytes;
    }
}

} // namespace

WholeText::WholeText(int in, const Options& options) : original_(ReadAll(in)), source_(SplitSourceLines(original_)) {
    const std::string_view eol = options.eol == StreamFormatter::kAutoEol ? FirstLineEnd(source_) : std::string_view(options.eol);
    formatted_ = Reindent(source_, options.settings, eol, options.lines.Empty() ? nullptr : &options.lines);
}

bool WriteWholeFormatted(int in, const Options& options, Sink& sink) {
    WholeText text(in, options);
    sink.Write(text.Formatted().text);
    return !text.StoppedAtNul();
}
