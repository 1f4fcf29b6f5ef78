#pragma once
// Sixty-four bytes at a time: which of them end a line (CR, LF) and which are not
// blank (above 32). With both as bit masks a short line's end, first and last
// non-blank byte come from a few bit operations instead of a branch per byte.
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

struct LineMasks {
    uint64_t eol;
    uint64_t nonBlank;
};

// Reads p[0..63].
inline LineMasks MasksAt(const char* p) {
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i space = _mm_set1_epi8(32);
    uint64_t eol = 0, blank = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const unsigned e = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(b, lf), _mm_cmpeq_epi8(b, cr))));
        // blank when min(byte, 32) is the byte itself
        const unsigned s = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(b, space), b)));
        eol |= uint64_t {e} << (16 * k);
        blank |= uint64_t {s} << (16 * k);
    }
    return {eol, ~blank};
#else
    uint64_t eol = 0, nonBlank = 0;
    for (int i = 0; i < 64; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        eol |= uint64_t {c == '\n' || c == '\r'} << i;
        nonBlank |= uint64_t {c > 32} << i;
    }
    return {eol, nonBlank};
#endif
}
