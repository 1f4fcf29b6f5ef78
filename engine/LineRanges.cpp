/*
 * Parses "A:B" texts into 1-based inclusive ranges and keeps them sorted by start, with
 * overlapping and touching ranges joined, so Contains needs only one binary search.
 */
#include "LineRanges.h"

#include <algorithm>
#include <charconv>

namespace {

std::optional<uint64_t> Number(std::string_view text) {
    uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Rejects empty text, any parse error (including a value too large for uint64_t) and trailing
    // bytes, so "3x" fails.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

std::optional<std::string> LineRanges::Add(std::string_view text) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return "'" + std::string(text) + "' is not A:B";
    const auto first = Number(text.substr(0, colon));
    const auto last = Number(text.substr(colon + 1));
    if (!first || !last) return "'" + std::string(text) + "' is not A:B with line numbers";
    if (*first == 0 || *last == 0) return "'" + std::string(text) + "': lines count from 1";
    if (*first > *last) return "'" + std::string(text) + "' is reversed";
    ranges_.push_back({*first, *last});
    std::sort(ranges_.begin(), ranges_.end(), [](const LineRange& a, const LineRange& b) { return a.first < b.first; });
    std::vector<LineRange> merged;
    for (const LineRange& range : ranges_) {
        // A range that starts at most one past the last kept end joins it: 1:3 then 4:6 becomes
        // 1:6, while 1:3 and 5:6 stay apart.
        if (!merged.empty() && range.first <= merged.back().last + 1)
            merged.back().last = std::max(merged.back().last, range.last);
        else
            merged.push_back(range);
    }
    ranges_ = std::move(merged);
    return std::nullopt;
}

bool LineRanges::Contains(uint64_t line) const {
    auto it = std::upper_bound(ranges_.begin(), ranges_.end(), line,
                               [](uint64_t value, const LineRange& range) { return value < range.first; });
    return it != ranges_.begin() && line <= std::prev(it)->last;
}
