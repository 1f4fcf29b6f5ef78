#include "StreamFormatter.h"

#include "LineSplitter.h"
#include "Stamp.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

inline bool Blank(char c) { return static_cast<unsigned char>(c) <= 32; }

// The rule of TrimView, for a line the masks could not take (long, or near the
// chunk's end); the tests hold every path to the line list's bytes.
inline std::string_view Trimmed(const char* first, const char* last) {
#if defined(__SSE2__)
    // Indentation runs sixteen bytes at a time: a byte is blank when min(byte, 32) is itself.
    const __m128i blank = _mm_set1_epi8(32);
    while (last - first >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, blank), bytes)));
        if (mask != 0xFFFF) {
            first += __builtin_ctz(~mask);
            break;
        }
        first += 16;
    }
#endif
    while (first != last && Blank(*first)) ++first;
    while (last != first && Blank(last[-1])) --last;
    return {first, static_cast<size_t>(last - first)};
}

// Writes at least 32 bytes: most counts fit, so the loop rarely runs.
inline void Spaces(char* to, size_t count) {
#if defined(__SSE2__)
    const __m128i spaces = _mm_set1_epi8(' ');
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), spaces);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), spaces);
    for (size_t i = 32; i < count; i += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), spaces);
#else
    std::memset(to, ' ', count);
#endif
}

// A short line's bytes: overlapping word copies instead of a call, never touching
// a byte outside either range.
inline void CopyShort(char* to, const char* from, size_t n) {
    if (n >= 16) {
#if defined(__SSE2__)
        for (size_t i = 0; i + 16 < n; i += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n - 16), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + n - 16)));
#else
        std::memcpy(to, from, n);
#endif
    } else if (n >= 8) {
        uint64_t a, b;
        std::memcpy(&a, from, 8);
        std::memcpy(&b, from + n - 8, 8);
        std::memcpy(to, &a, 8);
        std::memcpy(to + n - 8, &b, 8);
    } else if (n >= 4) {
        uint32_t a, b;
        std::memcpy(&a, from, 4);
        std::memcpy(&b, from + n - 4, 4);
        std::memcpy(to, &a, 4);
        std::memcpy(to + n - 4, &b, 4);
    } else {
        for (size_t i = 0; i < n; ++i) to[i] = from[i];
    }
}

} // namespace

// One whole line, trimmed to [first, last), inside a chunk that ends at end. Most
// lines lie well inside it: their lead comes from one word, their bytes from a copy
// of 128 whatever their length (the bytes past the line land in the slack).
QUOLMAR_HOT_INLINE void StreamFormatter::Emit(const char* first, const char* last, const char* end) {
    const size_t n = static_cast<size_t>(last - first);
    if (n > 128 || first + 128 > end) [[unlikely]]
        return EmitLong({first, n});
    size_t count = Step(indent_detail::LeadOfWord(first));
    count &= -static_cast<size_t>(n != 0 || padBlank_);
    char* to = Reserve(count + n + 2);
    Spaces(to, count);
    to += count;
#if defined(__SSE2__)
    for (int k = 0; k < 8; ++k)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16 * k),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + 16 * k)));
#else
    std::memcpy(to, first, n);
#endif
    out_.Advance(count + n);
    PutEol(to + n);
}

void StreamFormatter::EmitLong(std::string_view line) {
    size_t count = Step(line);
    if (line.empty() && !padBlank_) count = 0;
    char* to = Reserve(count + line.size() + 2);
    Spaces(to, count);
    if (line.size() < 64) CopyShort(to + count, line.data(), line.size());
    else std::memcpy(to + count, line.data(), line.size());
    out_.Advance(count + line.size());
    PutEol(to + count + line.size());
}

// A line found byte by byte; one left open at the chunk's end is absorbed.
const char* StreamFormatter::OneLine(const char* p, const char* end) {
    const char* eol = linesplit_detail::FindLineEnd(p, end);
    if (eol == end) {
        Absorb(p, end);
        return end;
    }
    const std::string_view line = Trimmed(p, eol);
    Emit(line.data(), line.data() + line.size(), end);
    return linesplit_detail::PastLineEnd(eol, end, afterCR_);
}

std::string_view StreamFormatter::TrimmedLine(const char* first, const char* last) { return Trimmed(first, last); }

// Every line of [p, end): the kernel's blocks, then the last lines one by one.
void StreamFormatter::Lines(const char* p, const char* end) {
    if (end - p >= 128) p = (this->*loop_)(p, end);
    while (p != end) p = OneLine(p, end);
}

// ---- a line that runs across chunks ----

void StreamFormatter::Absorb(const char* p, const char* end) {
    if (p == end) return;
    if (phase_ == Phase::None) phase_ = Phase::Leading;
    if (phase_ == Phase::Leading) {
        while (p != end && Blank(*p)) ++p;
        if (p == end) return;
        phase_ = Phase::Head;
    }
    if (phase_ == Phase::Head) {
        const size_t take = std::min(kHead - headSize_, static_cast<size_t>(end - p));
        std::memcpy(head_ + headSize_, p, take);
        headSize_ += take;
        p += take;
        if (headSize_ < kHead) return;
        OpenBody();
    }
    Content(p, end);
}

// The head decides the lead: a lead token has no blanks, so the head's own trailing
// blanks cannot change it.
void StreamFormatter::OpenBody() {
    const size_t count = Step({head_, headSize_});
    char* to = Reserve(count);
    Spaces(to, count);
    out_.Advance(count);
    phase_ = Phase::Body;
    Content(head_, head_ + headSize_);
}

// Bytes inside the line's text: blanks at their end wait for what follows them.
void StreamFormatter::Content(const char* p, const char* end) {
    const char* last = end;
    while (last != p && Blank(last[-1])) --last;
    if (last != p) {
        if (!blanks_.Empty()) blanks_.Drain([this](std::string_view bytes) { Append(bytes); });
        Append({p, static_cast<size_t>(last - p)});
    }
    if (last != end) blanks_.Append({last, static_cast<size_t>(end - last)});
}

void StreamFormatter::EndOpenLine() {
    if (phase_ == Phase::Leading) {
        size_t count = Step(std::string_view());
        if (!padBlank_) count = 0;
        char* to = Reserve(count + 2);
        Spaces(to, count);
        out_.Advance(count);
        PutEol(to + count);
    } else {
        if (phase_ == Phase::Head) OpenBody();
        blanks_.Clear();
        PutEol(Reserve(2));
    }
    phase_ = Phase::None;
    headSize_ = 0;
}

// ---- feeding ----

// Splits as LineSplitter does: CR LF, CR or LF ends a line, LF CR is two line ends,
// the text stops at the first NUL byte.
bool StreamFormatter::Split(std::string_view chunk) {
    if (stopped_) return false;
    chunk = linesplit_detail::ChunkText(chunk, stopped_, afterCR_);
    const char* p = chunk.data();
    const char* const end = p + chunk.size();
    if (phase_ != Phase::None && p != end) {
        const char* eol = linesplit_detail::FindLineEnd(p, end);
        Absorb(p, eol);
        if (eol == end) return !stopped_;
        EndOpenLine();
        p = linesplit_detail::PastLineEnd(eol, end, afterCR_);
    }
    Lines(p, end);
    return !stopped_;
}

std::string& StreamFormatter::Output() {
    text_.append(out_.Ready());
    out_.Take();
    return text_;
}
