#include "Indent.h"

#include <algorithm>

namespace {

enum class Lead { None, Open, Close, Body, Case };

// The nine lead tokens begin with nine different characters, so the first byte
// picks the one candidate and a prefix compare decides.
Lead LeadOf(std::string_view line) {
    if (line.empty()) return Lead::None;
    auto starts = [&](std::string_view token) { return line.substr(0, token.size()) == token; };
    switch (line[0]) {
    case '{': return Lead::Open;
    case '}': return Lead::Close;
    case 'i': return starts("if") ? Lead::Body : Lead::None;
    case 'f': return starts("for") ? Lead::Body : Lead::None;
    case 'e': return starts("else") ? Lead::Body : Lead::None;
    case 'w': return starts("while") ? Lead::Body : Lead::None;
    case 's': return starts("switch") ? Lead::Body : Lead::None;
    case 'c': return starts("case") ? Lead::Case : Lead::None;
    case 'd': return starts("default") ? Lead::Case : Lead::None;
    default: return Lead::None;
    }
}

// depth * unit, held within +-2^40: far beyond the cap, and small enough that the
// few additions after it cannot overflow, so the final clamp is exact.
int64_t Scaled(int64_t depth, int32_t unit) {
    constexpr int64_t limit = int64_t{1} << 40;
    if (unit == 0 || depth == 0) return 0;
    if (depth > limit / std::abs(int64_t{unit})) return (unit > 0) == (depth > 0) ? limit : -limit;
    return depth * unit;
}

} // namespace

int32_t IndentStep(IndentState& state, std::string_view line, IndentSettings settings) {
    const int32_t U = settings.IndentUnit;
    const Lead lead = LeadOf(line);
    int64_t& D = state.BraceDepth;
    int& M = state.PendingMode;

    int64_t N = Scaled(D, U);
    if (lead == Lead::Open) ++D;
    if (lead == Lead::Close) {
        --D;
        M = 0;
        N = Scaled(D, U);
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

std::vector<int32_t> ComputeIndents(const TStringList& trimmedLines, int32_t IndentUnit, int32_t BodyIndent) {
    std::vector<int32_t> counts;
    counts.reserve(static_cast<size_t>(trimmedLines.Count()));
    IndentState state;
    const IndentSettings settings {IndentUnit, BodyIndent};
    for (int i = 0; i < trimmedLines.Count(); ++i)
        counts.push_back(IndentStep(state, trimmedLines.Get(i), settings));
    return counts;
}
