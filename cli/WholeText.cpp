#include "WholeText.h"

#include "FileError.h"
#include "StreamFormatter.h"

#include <algorithm>

namespace {

// Reads to the end. Sized from fstat where it can: growing in fixed steps would
// zero far more memory than a small file holds.
std::string ReadAll(sys::File& in) {
    sys::FileInfo info;
    size_t step = 1 << 16;
    if (in.Info(info) && info.IsRegular() && info.size > 0) step = static_cast<size_t>(info.size) + 1;
    std::string bytes;
    size_t size = 0;
    for (;;) {
        if (bytes.size() == size) bytes.resize(size + std::max(step, size));
        const int64_t n = in.Read(bytes.data() + size, bytes.size() - size);
        if (n < 0) ThrowSystemError("read error");
        if (n == 0) break;
        size += static_cast<size_t>(n);
    }
    bytes.resize(size);
    return bytes;
}

} // namespace

WholeText::WholeText(sys::File& in, const FormatSpec& spec) : original_(ReadAll(in)), source_(SplitSourceLines(original_)) {
    const std::string_view eol = spec.eol == LineEnd::Auto ? FirstLineEnd(source_) : LineEndBytes(spec.eol);
    formatted_ = Reindent(source_, spec.settings, eol, spec.lines.Empty() ? nullptr : &spec.lines, spec.padBlankLines);
}

bool WriteWholeFormatted(sys::File& in, const FormatSpec& spec, Sink& sink) {
    WholeText text(in, spec);
    sink.Write(text.Formatted().text);
    return !text.StoppedAtNul();
}
