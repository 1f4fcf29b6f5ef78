/*
 * Formats text one line at a time so each line keeps its own line end. Lines outside the --lines
 * ranges come back unchanged, kept lines lose only their trailing blanks, and all others get their
 * indent and the chosen end. Format must see the lines in file order, because the indent state,
 * the comment tracking and the line counter carry over from one call to the next. Reindent joins
 * the results and records where each line starts.
 */
#include "Reindent.h"

#include "SysUtils.h"

// An empty range list counts as no list, so every line is formatted.
LineReindenter::LineReindenter(IndentSettings settings, LineEnd eol, const LineRanges* only, bool padBlank,
                               KeepLines keep)
    : settings_(settings), only_(only && !only->Empty() ? only : nullptr), padBlank_(padBlank), keep_(keep),
      eol_(LineEndBytes(eol)) {}

namespace {

// Whether a /* */ comment is still open at the end of the line, given whether one
// was at its start. String and character literals and // comments hide what they
// hold.
bool CommentOpenAfter(std::string_view line, bool open) {
    for (size_t i = 0; i < line.size(); ++i) {
        if (open) {
            if (line[i] == '*' && i + 1 < line.size() && line[i + 1] == '/') {
                open = false;
                ++i;
            }
            continue;
        }
        const char c = line[i];
        if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') return false;
        if (c == '/' && i + 1 < line.size() && line[i + 1] == '*') {
            open = true;
            ++i;
        } else if (c == '"' || c == '\'') {
            // A backslash skips the next byte, so an escaped quote does not close the literal; an
            // unclosed literal runs to the end of the line.
            for (++i; i < line.size() && line[i] != c; ++i)
                if (line[i] == '\\') ++i;
        }
    }
    return open;
}

std::string_view TrimEnd(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
    return text;
}

} // namespace

LineReindenter::LineReindenter(IndentSettings settings, std::string_view eolBytes, const LineRanges* only, bool padBlank)
    : settings_(settings), only_(only && !only->Empty() ? only : nullptr), padBlank_(padBlank), eol_(eolBytes) {}

std::string_view LineReindenter::Format(const SourceLine& line) {
    const std::string_view trimmed = TrimView(line.text);
    bool kept = false;
    if (keep_.Any()) {
        kept = (keep_.comments && inComment_) || (keep_.continuations && continued_) ||
               (keep_.preprocessor && trimmed.starts_with('#'));
        if (keep_.comments) inComment_ = CommentOpenAfter(line.text, inComment_);
        continued_ = trimmed.ends_with('\\');
    }
    int32_t count = 0;
    // Kept lines never reach IndentStep, so they leave the indent state untouched; capped_ counts
    // the lines whose indent reached kIndentCap.
    if (!kept) {
        count = IndentStep(state_, trimmed, settings_);
        capped_ += count == kIndentCap;
    }
    // The first line's end, LF when it has none, is "auto"'s for the whole text.
    if (eol_.empty()) eol_ = line.end.empty() ? std::string_view("\n") : line.end;
    // number_ advances only when there are ranges, giving the 1-based line number; lines outside
    // the ranges have still run IndentStep above.
    if (only_ && !only_->Contains(++number_)) {
        out_.assign(line.text).append(line.end);
        return out_;
    }
    if (kept) {
        out_.assign(TrimEnd(line.text)).append(eol_);
        return out_;
    }
    const size_t spaces = trimmed.empty() && !padBlank_ ? 0 : static_cast<size_t>(count);
    out_.assign(spaces, ' ').append(trimmed).append(eol_);
    return out_;
}

Reindented Reindent(const SourceText& source, IndentSettings settings, std::string_view eol, const LineRanges* only,
                    bool padBlank) {
    Reindented out;
    // One offset per line plus the closing text.size(), which Line(i) uses as the end of the last
    // line.
    out.starts.reserve(source.lines.size() + 1);
    LineReindenter reindenter(settings, eol, only, padBlank);
    for (const SourceLine& line : source.lines) {
        out.starts.push_back(out.text.size());
        out.text.append(reindenter.Format(line));
    }
    out.starts.push_back(out.text.size());
    return out;
}
