#pragma once
// The lines --lines=A:B names: 1-based, inclusive, merged, in order.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct LineRange {
    uint64_t first, last; // 1-based, first <= last
    bool operator==(const LineRange&) const = default;
};

class LineRanges {
public:
    // "A:B" with 1 <= A <= B; returns the reason when the text is not one.
    std::optional<std::string> Add(std::string_view text);

    bool Empty() const { return ranges_.empty(); }
    // Sorted, overlapping and touching ranges joined.
    const std::vector<LineRange>& Ranges() const { return ranges_; }
    // True when the 1-based line is inside a range.
    bool Contains(uint64_t line) const;

private:
    std::vector<LineRange> ranges_;
};
