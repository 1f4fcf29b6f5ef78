#include "StreamFormatter.h"

#include "Stamp.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr size_t kInitialCapacity = 1 << 19;

inline bool Blank(char c) { return static_cast<unsigned char>(c) <= 32; }

// The rule of TrimView, inline here for the per-line loop (the tests hold the two
// paths to the same bytes).
inline std::string_view Trimmed(std::string_view raw) {
    const char* first = raw.data();
    const char* last = first + raw.size();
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

inline void Spaces(char* to, size_t count) {
#if defined(__SSE2__)
    const __m128i spaces = _mm_set1_epi8(' ');
    for (size_t i = 0; i < count; i += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), spaces);
#else
    std::memset(to, ' ', count);
#endif
}

// A line's bytes, mostly a few dozen: overlapping word copies instead of a call,
// never touching a byte outside either range.
inline void CopyLine(char* to, const char* from, size_t n) {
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

StreamFormatter::StreamFormatter(IndentSettings settings, std::string_view eol)
    : settings_(settings), eol_ {'\0', '\0'}, eolSize_(0) {
    if (eol == kAutoEol) eolKnown_ = false;
    else Decide(eol);
}

void StreamFormatter::Decide(std::string_view eol) {
    eol_[0] = eol.empty() ? '\0' : eol[0];
    eol_[1] = eol.size() > 1 ? eol[1] : '\0';
    eolSize_ = std::min<size_t>(eol.size(), 2);
    eolKnown_ = true;
    if (stampHeld_) {
        stampHeld_ = false;
        WriteStamp(stampWhen_);
    }
}

void StreamFormatter::Grow(size_t more) {
    const size_t capacity = std::max({kInitialCapacity, capacity_ * 2, size_ + more + kSlack});
    std::unique_ptr<char[]> bigger(new char[capacity]);
    if (size_) std::memcpy(bigger.get(), buffer_.get(), size_);
    buffer_ = std::move(bigger);
    capacity_ = capacity;
}

void StreamFormatter::Append(std::string_view bytes) {
    Reserve(bytes.size());
    if (!bytes.empty()) std::memcpy(buffer_.get() + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
}

void StreamFormatter::WriteStamp(const TDateTime& when) {
    if (!eolKnown_) {
        stampHeld_ = true;
        stampWhen_ = when;
        return;
    }
    for (const AnsiString& line : StampLines(when)) {
        Append(line);
        Append(std::string_view(eol_, eolSize_));
    }
}

QUOLMAR_HOT_INLINE void StreamFormatter::Line(std::string_view raw) {
    const std::string_view line = Trimmed(raw);
    const size_t count = static_cast<size_t>(IndentStep(state_, line, settings_));
    Reserve(count + line.size() + 2);
    char* to = buffer_.get() + size_;
    Spaces(to, count);
    to += count;
    if (line.data() + line.size() + 16 <= chunkEnd_ && line.data() >= chunkBegin_) {
        // Inside the chunk with bytes to spare: whole 16-byte words, the extra bytes
        // land in the slack and are overwritten by what follows.
#if defined(__SSE2__)
        for (size_t i = 0; i < line.size(); i += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + i)));
#else
        CopyLine(to, line.data(), line.size());
#endif
    } else {
        CopyLine(to, line.data(), line.size());
    }
    to += line.size();
    to[0] = eol_[0];
    to[1] = eol_[1];
    size_ += count + line.size() + eolSize_;
}

// Until the first line end is seen no line is complete, so nothing is written yet
// and the chunk may go to the splitter as it is, but for a CR at its very end.
bool StreamFormatter::FeedUndecided(std::string_view chunk) {
    if (chunk.empty() || splitter_.Stopped()) return Split(chunk);
    if (heldCR_) {
        heldCR_ = false;
        Decide(chunk[0] == '\n' ? "\r\n" : "\r");
        Split("\r");
        return Split(chunk);
    }
    const void* nul = std::memchr(chunk.data(), 0, chunk.size());
    const char* end = nul ? static_cast<const char*>(nul) : chunk.data() + chunk.size();
    const char* eol = linesplit_detail::FindLineEnd(chunk.data(), end);
    if (eol == end) return Split(chunk);
    if (*eol == '\n') Decide("\n");
    else if (eol + 1 != chunk.data() + chunk.size()) Decide(eol[1] == '\n' ? "\r\n" : "\r");
    else {
        heldCR_ = true;
        return Split(chunk.substr(0, chunk.size() - 1));
    }
    return Split(chunk);
}

bool StreamFormatter::Feed(std::string_view chunk) {
    if (!eolKnown_) [[unlikely]]
        return FeedUndecided(chunk);
    return Split(chunk);
}

bool StreamFormatter::Split(std::string_view chunk) {
    chunkBegin_ = chunk.data();
    chunkEnd_ = chunk.data() + chunk.size();
    return splitter_.Feed(chunk, [this](std::string_view raw) { Line(raw); });
}

void StreamFormatter::Finish() {
    if (!eolKnown_) {
        const bool cr = heldCR_;
        heldCR_ = false;
        Decide(cr ? "\r" : "\n");
        if (cr) Split("\r");
    }
    splitter_.Finish([this](std::string_view raw) { Line(raw); });
}

std::string& StreamFormatter::Output() {
    out_.append(buffer_.get(), size_);
    size_ = 0;
    return out_;
}
