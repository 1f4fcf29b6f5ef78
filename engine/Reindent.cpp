#include "Reindent.h"

#include "SysUtils.h"

LineReindenter::LineReindenter(IndentSettings settings, LineEnd eol, const LineRanges* only, bool padBlank)
    : settings_(settings), only_(only && !only->Empty() ? only : nullptr), padBlank_(padBlank), eol_(LineEndBytes(eol)) {}

LineReindenter::LineReindenter(IndentSettings settings, std::string_view eolBytes, const LineRanges* only, bool padBlank)
    : settings_(settings), only_(only && !only->Empty() ? only : nullptr), padBlank_(padBlank), eol_(eolBytes) {}

std::string_view LineReindenter::Format(const SourceLine& line) {
    const std::string_view trimmed = TrimView(line.text);
    const int32_t count = IndentStep(state_, trimmed, settings_);
    capped_ += count == kIndentCap;
    // The first line's end, LF when it has none, is "auto"'s for the whole text.
    if (eol_.empty()) eol_ = line.end.empty() ? std::string_view("\n") : line.end;
    if (only_ && !only_->Contains(++number_)) {
        out_.assign(line.text).append(line.end);
        return out_;
    }
    const size_t spaces = trimmed.empty() && !padBlank_ ? 0 : static_cast<size_t>(count);
    out_.assign(spaces, ' ').append(trimmed).append(eol_);
    return out_;
}

Reindented Reindent(const SourceText& source, IndentSettings settings, std::string_view eol, const LineRanges* only,
                    bool padBlank) {
    Reindented out;
    out.starts.reserve(source.lines.size() + 1);
    LineReindenter reindenter(settings, eol, only, padBlank);
    for (const SourceLine& line : source.lines) {
        out.starts.push_back(out.text.size());
        out.text.append(reindenter.Format(line));
    }
    out.starts.push_back(out.text.size());
    return out;
}
