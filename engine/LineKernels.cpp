// The line loop for each instruction set, and the choice among them. Each loop is
// the same source (LineLoop.inc) compiled under its own target attribute, so one
// binary runs everywhere and takes the widest this processor has.
#include "LineKernel.h"
#include "sys/Process.h"
#include "StreamFormatter.h"

#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Set only on x86 targets; it gates the AVX structs, their two loops and the processor checks,
// leaving the Sse2 struct alone elsewhere.
#define QUOLMAR_X86 1
#endif

namespace {

// Bit i stands for byte i of the block.
struct BlockMasks {
    // Bit i is set when byte i of the 64-byte block is LF (lf) or CR (cr).
    uint64_t lf, cr;
    uint64_t nonBlank; // above 32
};

// Forces each helper into the loop that calls it, so the per-block work costs no calls.
#define KERNEL_INLINE inline __attribute__((always_inline))

// Built for every target; without __SSE2__ each member falls back to a byte loop, memset or memcpy
// with the same results.
struct Sse2 {
    // Without the popcnt instruction: the bits summed in parallel.
    static KERNEL_INLINE unsigned Count(uint64_t x) {
        // Each bit pair becomes its own count, then each nibble, then each byte; multiplying by
        // 0x0101… sums all bytes into the top byte. For example, 0b1011 becomes 0b0110 (pairs 1
        // and 2), then 3, then 3 again, and 56 bits down the result is 3.
        x -= (x >> 1) & 0x5555555555555555u;
        x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
        x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
        return static_cast<unsigned>((x * 0x0101010101010101u) >> 56);
    }
    // The lowest set bit's place; any value for 0.
    static KERNEL_INLINE uint32_t Lowest(uint64_t x) { return static_cast<uint32_t>(__builtin_ctzll(x | uint64_t {1} << 63)); }
    // The bits of x below bit n (n below 64).
    static KERNEL_INLINE uint64_t Below(uint64_t x, size_t n) { return x & ((uint64_t {1} << n) - 1); }
    // Reads the 64 bytes at p, which must all be readable.
    static KERNEL_INLINE BlockMasks Scan(const char* p) {
#if defined(__SSE2__)
        const __m128i lf = _mm_set1_epi8('\n');
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i space = _mm_set1_epi8(32);
        BlockMasks m {0, 0, 0};
        // Four 16-byte loads; each movemask gives 16 bits, placed at bit 16*k.
        for (int k = 0; k < 4; ++k) {
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
            // blank when min(byte, 32) is the byte itself
            const unsigned blank = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(b, space), b)));
            m.lf |= uint64_t {static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, lf)))} << (16 * k);
            m.cr |= uint64_t {static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, cr)))} << (16 * k);
            // _mm_min_epu8 compares unsigned, so bytes 128..255 (UTF-8) count as above 32, the
            // same as the fallback's c > 32.
            m.nonBlank |= uint64_t {~blank & 0xFFFFu} << (16 * k);
        }
        return m;
#else
        BlockMasks m {0, 0, 0};
        for (int i = 0; i < 64; ++i) {
            const unsigned char c = static_cast<unsigned char>(p[i]);
            m.lf |= uint64_t {c == '\n'} << i;
            m.cr |= uint64_t {c == '\r'} << i;
            m.nonBlank |= uint64_t {c > 32} << i;
        }
        return m;
#endif
    }
    // As in the AVX2 loop: Fill writes 32 bytes and Copy 96, more in steps of 128 only
    // when asked for more (the slack takes what lies past the count).
    static constexpr size_t kFirst = 96;
    // This writes past count: 32 bytes always, and above 32 whole 128-byte steps from byte 32. For
    // count 40 that is 160 bytes, so the destination needs that slack.
    static KERNEL_INLINE void Fill(char* to, size_t count) {
#if defined(__SSE2__)
        const __m128i spaces = _mm_set1_epi8(' ');
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), spaces);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), spaces);
        if (count > 32) [[unlikely]]
            for (size_t i = 32; i < count; i += 128)
                for (int k = 0; k < 8; ++k) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 16 * k), spaces);
#else
        std::memset(to, ' ', count);
#endif
    }
    // This reads and writes 96 bytes even for a short n. For n = 100 it goes up to byte 224 (96 +
    // 128), so both source and destination need slack.
    static KERNEL_INLINE void Copy(char* to, const char* from, size_t n) {
#if defined(__SSE2__)
        const auto copy16 = [](char* at, const char* from16) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from16)));
        };
        for (size_t k = 0; k < kFirst; k += 16) copy16(to + k, from + k);
        if (n > kFirst) [[unlikely]] {
            // Above 512 bytes, memcpy copies exactly the rest, so the overrun stays within the
            // first 96 bytes.
            if (n > 512) {
                std::memcpy(to + kFirst, from + kFirst, n - kFirst);
                return;
            }
            for (size_t i = kFirst; i < n; i += 128)
                for (int k = 0; k < 8; ++k) copy16(to + i + 16 * k, from + i + 16 * k);
        }
#else
        std::memcpy(to, from, n);
#endif
    }
};

#if QUOLMAR_X86
// These compile single functions with AVX2/BMI (or AVX-512) instructions without requiring them of
// the whole binary. Detect checks the same features before such a loop is picked.
#define AVX2_TARGET __attribute__((target("avx2,bmi,bmi2,popcnt")))
#define AVX512_TARGET __attribute__((target("avx512f,avx512bw,avx2,bmi,bmi2,popcnt")))

struct Avx2 {
    static AVX2_TARGET KERNEL_INLINE unsigned Count(uint64_t x) { return static_cast<unsigned>(__builtin_popcountll(x)); }
    static AVX2_TARGET KERNEL_INLINE uint32_t Lowest(uint64_t x) { return static_cast<uint32_t>(_tzcnt_u64(x)); }
    // bzhi keeps bits below n, and keeps all bits when n is 64 or more, where the Sse2 shift needs
    // n below 64.
    static AVX2_TARGET KERNEL_INLINE uint64_t Below(uint64_t x, size_t n) { return _bzhi_u64(x, static_cast<unsigned>(n)); }
    // Going through uint32_t stops a negative movemask (byte 31 set) from sign-extending into bits
    // 32..63.
    static AVX2_TARGET KERNEL_INLINE uint64_t Bits(__m256i v) { return uint64_t {static_cast<uint32_t>(_mm256_movemask_epi8(v))}; }
    static AVX2_TARGET KERNEL_INLINE __m256i Get(const char* from) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)); }
    // The LF and non-blank masks of the block held in a and b.
    static AVX2_TARGET KERNEL_INLINE BlockMasks LfAndNonBlank(__m256i a, __m256i b) {
        const __m256i lf = _mm256_set1_epi8('\n');
        const __m256i space = _mm256_set1_epi8(32);
        BlockMasks m;
        // The second half's mask is shifted by 32 to stand for bytes 32..63 of the block.
        m.lf = Bits(_mm256_cmpeq_epi8(a, lf)) | Bits(_mm256_cmpeq_epi8(b, lf)) << 32;
        m.cr = 0;
        // Both halves fill all 64 bits, so the complement needs no masking.
        m.nonBlank = ~(Bits(_mm256_cmpeq_epi8(_mm256_min_epu8(a, space), a)) |
                       Bits(_mm256_cmpeq_epi8(_mm256_min_epu8(b, space), b)) << 32);
        return m;
    }
    static AVX2_TARGET KERNEL_INLINE BlockMasks Scan(const char* p) {
        const __m256i a = Get(p), b = Get(p + 32);
        const __m256i cr = _mm256_set1_epi8('\r');
        BlockMasks m = LfAndNonBlank(a, b);
        m.cr = Bits(_mm256_cmpeq_epi8(a, cr)) | Bits(_mm256_cmpeq_epi8(b, cr)) << 32;
        return m;
    }
    // The same without the CR mask: the CRs met are gathered in `seen` instead.
    using Seen = __m256i;
    static AVX2_TARGET KERNEL_INLINE Seen NoneSeen() { return _mm256_setzero_si256(); }
    static AVX2_TARGET KERNEL_INLINE bool Any(Seen seen) { return !_mm256_testz_si256(seen, seen); }
    // The CR compares are only ORed into seen across blocks; Any, asked once, tells whether any
    // scanned byte since NoneSeen was a CR.
    static AVX2_TARGET KERNEL_INLINE BlockMasks ScanLf(const char* p, Seen& seen) {
        const __m256i a = Get(p), b = Get(p + 32);
        const __m256i cr = _mm256_set1_epi8('\r');
        seen = _mm256_or_si256(seen, _mm256_or_si256(_mm256_cmpeq_epi8(a, cr), _mm256_cmpeq_epi8(b, cr)));
        return LfAndNonBlank(a, b);
    }
    static AVX2_TARGET KERNEL_INLINE void Put(char* to, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), v); }
    // Fill writes 32 bytes and Copy 96, more in steps of 128 only when asked for more
    // (the slack takes what lies past the count). Most indentation fits in one store
    // and most lines in three; at this rate every store counts (64 and 128 measured
    // a little slower: a mispredicted branch or a store for nothing).
    static constexpr size_t kFirst = 96;
    // One 32-byte store covers counts up to 32. For count 100 the loop adds four stores at
    // 32..160.
    static AVX2_TARGET KERNEL_INLINE void Fill(char* to, size_t count) {
        const __m256i spaces = _mm256_set1_epi8(' ');
        Put(to, spaces);
        if (count > 32) [[unlikely]]
            for (size_t i = 32; i < count; i += 128)
                for (int k = 0; k < 4; ++k) Put(to + i + 32 * k, spaces);
    }
    static AVX2_TARGET KERNEL_INLINE void Copy(char* to, const char* from, size_t n) {
        for (size_t k = 0; k < kFirst; k += 32) Put(to + k, Get(from + k));
        if (n > kFirst) [[unlikely]] {
            if (n > 512) {
                std::memcpy(to + kFirst, from + kFirst, n - kFirst);
                return;
            }
            for (size_t i = kFirst; i < n; i += 128)
                for (int k = 0; k < 4; ++k) Put(to + i + 32 * k, Get(from + i + 32 * k));
        }
    }
};

// One 64-byte load per block; the compares give bit masks directly, and cmpgt_epu8 is unsigned
// like the other kernels' blank test.
struct Avx512 {
    static AVX512_TARGET KERNEL_INLINE unsigned Count(uint64_t x) { return static_cast<unsigned>(__builtin_popcountll(x)); }
    static AVX512_TARGET KERNEL_INLINE uint32_t Lowest(uint64_t x) { return static_cast<uint32_t>(_tzcnt_u64(x)); }
    static AVX512_TARGET KERNEL_INLINE uint64_t Below(uint64_t x, size_t n) { return _bzhi_u64(x, static_cast<unsigned>(n)); }
    static AVX512_TARGET KERNEL_INLINE BlockMasks Scan(const char* p) {
        const __m512i b = _mm512_loadu_si512(p);
        return {_mm512_cmpeq_epi8_mask(b, _mm512_set1_epi8('\n')), _mm512_cmpeq_epi8_mask(b, _mm512_set1_epi8('\r')),
                _mm512_cmpgt_epu8_mask(b, _mm512_set1_epi8(32))};
    }
    // At least 128 bytes are written, even for count 0. For count 200 the stores reach byte 256.
    static AVX512_TARGET KERNEL_INLINE void Fill(char* to, size_t count) {
        const __m512i spaces = _mm512_set1_epi8(' ');
        size_t i = 0;
        do {
            _mm512_storeu_si512(to + i, spaces);
            _mm512_storeu_si512(to + i + 64, spaces);
            i += 128;
        } while (i < count);
    }
    // Up to 512 bytes, this copies whole 128-byte steps, reading and writing up to the next
    // multiple of 128 (at least 128). Beyond that, memcpy copies exactly n.
    static AVX512_TARGET KERNEL_INLINE void Copy(char* to, const char* from, size_t n) {
        if (n > 512) [[unlikely]] {
            std::memcpy(to, from, n);
            return;
        }
        size_t i = 0;
        do {
            _mm512_storeu_si512(to + i, _mm512_loadu_si512(from + i));
            _mm512_storeu_si512(to + i + 64, _mm512_loadu_si512(from + i + 64));
            i += 128;
        } while (i < n);
    }
};
#endif

} // namespace

// Each inclusion defines the StreamFormatter member named LINE_LOOP_NAME from LINE_LOOP_ISA's
// helpers under LINE_LOOP_TARGET. The macros are undefined afterwards so the next inclusion can
// set its own.
#define LINE_LOOP_NAME BlocksSse2
#define LINE_LOOP_TARGET
#define LINE_LOOP_ISA Sse2
#include "LineLoop.inc"
#undef LINE_LOOP_NAME
#undef LINE_LOOP_TARGET
#undef LINE_LOOP_ISA

#if QUOLMAR_X86
#define LINE_LOOP_NAME BlocksAvx2
#define LINE_LOOP_TARGET AVX2_TARGET
#define LINE_LOOP_ISA Avx2
// Set only for the Avx2 loop, the one struct with ScanLf, NoneSeen and Any.
#define LINE_LOOP_LF_SCAN 1
#include "LineLoop.inc"
#undef LINE_LOOP_LF_SCAN
#undef LINE_LOOP_NAME
#undef LINE_LOOP_TARGET
#undef LINE_LOOP_ISA

#define LINE_LOOP_NAME BlocksAvx512
#define LINE_LOOP_TARGET AVX512_TARGET
#define LINE_LOOP_ISA Avx512
#include "LineLoop.inc"
#undef LINE_LOOP_NAME
#undef LINE_LOOP_TARGET
#undef LINE_LOOP_ISA
#endif

// ---- the choice ----

namespace {

// Kept in LineKernel's order: LineKernelName indexes it by enum value and LineKernelNamed turns a
// position back into the enum.
constexpr std::string_view kNames[] = {"sse2", "avx2", "avx512"};

struct Available {
    LineKernel list[3];
    size_t size = 0;
};

// Sse2 always comes first. Avx2 is added only with bmi, bmi2, popcnt and avx2, and Avx512 only on
// top of that with avx512f and avx512bw, matching each target attribute.
Available Detect() {
    Available a;
    a.list[a.size++] = LineKernel::Sse2;
#if QUOLMAR_X86
    // __builtin_cpu_supports reads data that __builtin_cpu_init fills in, so this is called first.
    __builtin_cpu_init();
    const bool bmi = __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
    if (bmi && __builtin_cpu_supports("avx2")) {
        a.list[a.size++] = LineKernel::Avx2;
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) a.list[a.size++] = LineKernel::Avx512;
    }
#endif
    return a;
}

// The function-local static runs Detect once, on first use, and every later call shares its
// result.
const Available& Kernels() {
    static const Available available = Detect();
    return available;
}

} // namespace

std::string_view LineKernelName(LineKernel kernel) { return kNames[static_cast<size_t>(kernel)]; }

// An exact, case-sensitive match; any other name gives nothing.
std::optional<LineKernel> LineKernelNamed(std::string_view name) {
    for (size_t i = 0; i < std::size(kNames); ++i)
        if (kNames[i] == name) return static_cast<LineKernel>(i);
    return std::nullopt;
}

std::span<const LineKernel> AvailableLineKernels() {
    const Available& a = Kernels();
    return {a.list, a.size};
}

// This is decided once, on first call; later changes to QUOLMAR_KERNEL have no effect. A named
// kernel is taken only when this processor runs it; otherwise, and when the variable is unset or
// unknown, the widest is used. For example, avx512 on an AVX2-only processor gives avx2.
LineKernel DefaultLineKernel() {
    static const LineKernel chosen = [] {
        const std::span<const LineKernel> kernels = AvailableLineKernels();
        if (const char* name = sys::Environment("QUOLMAR_KERNEL"))
            if (const std::optional<LineKernel> named = LineKernelNamed(name))
                for (LineKernel k : kernels)
                    if (k == *named) return k;
        return kernels.back();
    }();
    return chosen;
}

// The one table, in the order of LineKernel; without x86 every entry is the plain loop.
StreamFormatter::Loop StreamFormatter::LoopOf(LineKernel kernel) {
#if QUOLMAR_X86
    // Indexed by enum value, so the order must stay Sse2, Avx2, Avx512.
    static constexpr Loop kLoops[] = {&StreamFormatter::BlocksSse2, &StreamFormatter::BlocksAvx2, &StreamFormatter::BlocksAvx512};
#else
    static constexpr Loop kLoops[] = {&StreamFormatter::BlocksSse2, &StreamFormatter::BlocksSse2, &StreamFormatter::BlocksSse2};
#endif
    return kLoops[static_cast<size_t>(kernel)];
}
