#pragma once
// Splits bytes into lines: a line ends at CR LF, a lone CR or a lone LF (LF CR is
// two line ends); the text stops at the first NUL byte; a last line without a line
// end counts, a line end at the very end adds no empty line.
//
// The line list loads a whole file through it; the stream formatter splits chunk by
// chunk on its own (it never holds a line whole) but starts every chunk with the same
// ChunkText and finds line ends with the same FindLineEnd.
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class LineSplitter {
public:
    // Feeds the next chunk. Calls onLine(std::string_view) for every complete line.
    // Returns false once a NUL byte was seen: the rest of the input is ignored.
    template <class OnLine>
    bool Feed(std::string_view chunk, OnLine&& onLine);

    // Ends the input: a last line without a line end is emitted.
    template <class OnLine>
    void Finish(OnLine&& onLine);

    bool Stopped() const { return stopped_; }

private:
    std::string partial_;     // bytes of a line that continues in the next chunk
    bool afterCR_ = false;    // the previous chunk ended with CR: a leading LF belongs to it
    bool stopped_ = false;
};

namespace linesplit_detail {

// The first CR or LF in [from, end), or end. Sixteen bytes at a time where SSE2 is
// there (every x86-64): one pass finds either line end, whatever the file's style.
inline const char* FindLineEnd(const char* from, const char* end) {
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    while (end - from >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)));
        if (mask) return from + __builtin_ctz(static_cast<unsigned>(mask));
        from += 16;
    }
#endif
    while (from != end && *from != '\n' && *from != '\r') ++from;
    return from;
}

// Past the line end that starts at eol (CR LF, CR or LF) in a chunk ending at end.
// A CR that ends the chunk sets afterCR: its LF, if any, opens the next chunk.
inline const char* PastLineEnd(const char* eol, const char* end, bool& afterCR) {
    const char* p = eol + 1;
    if (*eol == '\r') {
        if (p == end) afterCR = true;
        else if (*p == '\n') ++p;
    }
    return p;
}

// What of a chunk is text: the bytes before its first NUL (stopped is set then), and
// without the LF that completes a CR the previous chunk ended with.
inline std::string_view ChunkText(std::string_view chunk, bool& stopped, bool& afterCR) {
    if (const void* nul = std::memchr(chunk.data(), 0, chunk.size())) {
        chunk = chunk.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - chunk.data()));
        stopped = true;
    }
    if (afterCR && !chunk.empty()) {
        if (chunk.front() == '\n') chunk.remove_prefix(1);
        afterCR = false;
    }
    return chunk;
}

} // namespace linesplit_detail

template <class OnLine>
bool LineSplitter::Feed(std::string_view chunk, OnLine&& onLine) {
    using linesplit_detail::FindLineEnd;
    if (stopped_) return false;
    chunk = linesplit_detail::ChunkText(chunk, stopped_, afterCR_);
    const char* p = chunk.data();
    const char* const end = p + chunk.size();
    if (!partial_.empty() && p != end) {
        // The line that began in an earlier chunk.
        const char* eol = FindLineEnd(p, end);
        partial_.append(p, static_cast<std::size_t>(eol - p));
        if (eol == end) return !stopped_;
        onLine(std::string_view(partial_));
        partial_.clear();
        p = linesplit_detail::PastLineEnd(eol, end, afterCR_);
    }
    while (p != end) {
        const char* eol = FindLineEnd(p, end);
        if (eol == end) {
            partial_.assign(p, static_cast<std::size_t>(end - p));
            break;
        }
        onLine(std::string_view(p, static_cast<std::size_t>(eol - p)));
        p = linesplit_detail::PastLineEnd(eol, end, afterCR_);
    }
    return !stopped_;
}

template <class OnLine>
void LineSplitter::Finish(OnLine&& onLine) {
    if (!partial_.empty()) onLine(std::string_view(partial_));
    partial_.clear();
}
