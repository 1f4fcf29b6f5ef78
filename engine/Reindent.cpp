#include "Reindent.h"

#include "SysUtils.h"

Reindented Reindent(const SourceText& source, IndentSettings settings, std::string_view eol, const LineRanges* only,
                    bool padBlank) {
    Reindented out;
    out.starts.reserve(source.lines.size() + 1);
    IndentState state;
    uint64_t number = 0;
    for (const SourceLine& line : source.lines) {
        out.starts.push_back(out.text.size());
        const std::string_view trimmed = TrimView(line.text);
        const int32_t count = IndentStep(state, trimmed, settings);
        if (only && !only->Contains(++number)) {
            out.text.append(line.text).append(line.end);
            continue;
        }
        const size_t spaces = trimmed.empty() && !padBlank ? 0 : static_cast<size_t>(count);
        out.text.append(spaces, ' ').append(trimmed).append(eol);
    }
    out.starts.push_back(out.text.size());
    return out;
}
