#pragma once
// The indentation engine: how many spaces stand in front of every trimmed line,
// from the line's first characters and two values carried over from the lines
// before it (the brace depth and the pending rule).
#include "StringList.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

// No line ever gets more spaces than this, whatever the settings: a selector value
// like 2147483647 must not ask for gigabytes of spaces. Real code stays far below.
inline constexpr int64_t kIndentCap = 1024;

struct IndentSettings {
    int32_t IndentUnit = 4; // spaces per brace level
    int32_t BodyIndent = 4; // extra spaces of the one line after a keyword line
};

// What the lines before leave for the next one. Starts at depth 0, nothing pending.
struct IndentState {
    int64_t BraceDepth = 0;
    int PendingMode = 0; // 0 nothing, 1 body pending, 2 case body
};

// One line's step: returns its count (0 .. kIndentCap) and updates the state.
// Computed in 64 bits, so settings outside 0..8 can neither overflow nor go negative.
// Only the line's first seven bytes are looked at. Inline: it runs once per line.
#if defined(__GNUC__)
#define QUOLMAR_HOT_INLINE inline __attribute__((always_inline))
#else
#define QUOLMAR_HOT_INLINE inline
#endif
QUOLMAR_HOT_INLINE int32_t IndentStep(IndentState& state, std::string_view trimmedLine, IndentSettings settings);

// Every line's count, in order; each call starts from a fresh state.
std::vector<int32_t> ComputeIndents(const TStringList& trimmedLines, int32_t IndentUnit, int32_t BodyIndent);

// ---- the step itself ----

namespace indent_detail {

enum class Lead { None, Open, Close, Body, Case };

struct LeadToken {
    std::string_view text;
    Lead lead;
};

// The one table of lead tokens. They begin with nine different characters, so a
// line's first byte picks the one candidate and a prefix compare decides.
inline constexpr LeadToken kLeadTokens[] = {
    {"{", Lead::Open},      {"}", Lead::Close},       {"if", Lead::Body},
    {"for", Lead::Body},    {"else", Lead::Body},     {"while", Lead::Body},
    {"switch", Lead::Body}, {"case", Lead::Case},     {"default", Lead::Case},
};

// The table by first byte, each token also as a masked little-endian word, so
// that a line's lead can come from one 8-byte load.
struct LeadTable {
    uint8_t index[256] {}; // 1 + the token's place in kLeadTokens, 0 for none
    uint64_t word[std::size(kLeadTokens) + 1] {};
    uint64_t mask[std::size(kLeadTokens) + 1] {};
    Lead lead[std::size(kLeadTokens) + 1] {};
};

constexpr LeadTable MakeLeadTable() {
    LeadTable table;
    for (size_t i = 0; i < std::size(kLeadTokens); ++i) {
        const std::string_view token = kLeadTokens[i].text;
        const size_t k = i + 1;
        table.index[static_cast<unsigned char>(token[0])] = static_cast<uint8_t>(k);
        for (size_t b = 0; b < token.size(); ++b) {
            table.word[k] |= uint64_t {static_cast<unsigned char>(token[b])} << (8 * b);
            table.mask[k] |= uint64_t {0xFF} << (8 * b);
        }
        table.lead[k] = kLeadTokens[i].lead;
    }
    return table; // index 0: no token, mask 0, Lead::None
}

inline constexpr LeadTable kLeads = MakeLeadTable();

// The line loop's quick test, one entry per first byte as above: a line needs the
// full step only when (word ^ word[k]) & mask[k] is 0. A line that starts no token
// never passes (its entry compares the first byte with 0, and a trimmed line begins
// above 32 or at its line end); while a rule is pending every line does.
struct LeadFilter {
    uint8_t index[256] {};
    uint64_t word[std::size(kLeadTokens) + 1] {};
    uint64_t mask[std::size(kLeadTokens) + 1] {};
};

constexpr LeadFilter MakeLeadFilter(bool pending) {
    LeadFilter filter;
    if (pending) return filter; // every mask 0
    for (size_t i = 0; i < 256; ++i) filter.index[i] = kLeads.index[i];
    for (size_t k = 0; k < std::size(filter.word); ++k) {
        filter.word[k] = kLeads.word[k];
        filter.mask[k] = kLeads.mask[k];
    }
    filter.mask[0] = 0xFF;
    return filter;
}

// [0] with nothing pending, [1] with a rule pending.
inline constexpr LeadFilter kLeadFilters[2] = {MakeLeadFilter(false), MakeLeadFilter(true)};

QUOLMAR_HOT_INLINE Lead LeadOf(std::string_view line) {
    if (line.empty()) return Lead::None;
    const unsigned k = kLeads.index[static_cast<unsigned char>(line[0])];
    return k && line.starts_with(kLeadTokens[k - 1].text) ? kLeads.lead[k] : Lead::None;
}

// The lead of a trimmed line from its first eight bytes, first[0..7] (they must be
// readable). The byte right after a trimmed line is a blank or a line end, which no
// token holds, so a shorter line never matches.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the lead words are little-endian");
QUOLMAR_HOT_INLINE Lead LeadOfWord(const char* first) {
    uint64_t word;
    std::memcpy(&word, first, 8);
    const unsigned k = kLeads.index[static_cast<unsigned char>(first[0])];
    return ((word ^ kLeads.word[k]) & kLeads.mask[k]) == 0 ? kLeads.lead[k] : Lead::None;
}

// depth * unit. Below 2^31 levels the product is exact (at most 2^62, and the few
// additions after it cannot overflow); deeper, it is held within +-2^40, far
// beyond the cap. Either way the final clamp gives the same count.
QUOLMAR_HOT_INLINE int64_t Scaled(int64_t depth, int32_t unit) {
    if (depth < (int64_t {1} << 31)) return depth * unit;
    constexpr int64_t limit = int64_t {1} << 40;
    if (unit == 0) return 0;
    if (depth > limit / std::abs(int64_t {unit})) return unit > 0 ? limit : -limit;
    return depth * unit;
}

} // namespace indent_detail

// The step once the line's lead is known (the streaming formatter finds it its own way).
QUOLMAR_HOT_INLINE int32_t IndentStepLead(IndentState& state, indent_detail::Lead lead, IndentSettings settings) {
    using indent_detail::Lead;
    const int32_t U = settings.IndentUnit;
    int64_t& D = state.BraceDepth;
    int& M = state.PendingMode;

    int64_t N = indent_detail::Scaled(D, U);
    if (lead == Lead::Open) ++D;
    if (lead == Lead::Close) {
        --D;
        M = 0;
        N = indent_detail::Scaled(D, U);
        if (D < 0) D = 0;
    }
    if (M == 2 && lead != Lead::Case) N += 8;
    if (M == 1) {
        if (lead != Lead::Open && lead != Lead::Body) N += settings.BodyIndent;
        M = 0;
    }
    if (lead == Lead::Body) M = 1;
    if (lead == Lead::Case) M = 2;
    if (lead == Lead::Open || lead == Lead::Close) N += U;
    if ((lead == Lead::Open && D == 1) || (lead == Lead::Close && D == 0)) N = 0;
    return static_cast<int32_t>(std::clamp<int64_t>(N, 0, kIndentCap));
}

// What IndentStepLead gives a line without a lead token when nothing is pending
// (the state then stays as it is).
QUOLMAR_HOT_INLINE int32_t PlainCount(const IndentState& state, IndentSettings settings) {
    return static_cast<int32_t>(std::clamp<int64_t>(indent_detail::Scaled(state.BraceDepth, settings.IndentUnit), 0, kIndentCap));
}

QUOLMAR_HOT_INLINE int32_t IndentStep(IndentState& state, std::string_view line, IndentSettings settings) {
    return IndentStepLead(state, indent_detail::LeadOf(line), settings);
}
