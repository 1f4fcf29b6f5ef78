#include "UnifiedDiff.h"

#include <algorithm>

namespace {

constexpr size_t kContext = 3;

// Lines as the diff tools see them: cut after every LF.
std::vector<std::string_view> DiffLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        size_t lf = text.find('\n');
        size_t size = lf == std::string_view::npos ? text.size() : lf + 1;
        lines.push_back(text.substr(0, size));
        text.remove_prefix(size);
    }
    return lines;
}

// One stretch between two points where both sides end a diff line.
struct Group {
    std::string before, after;
    bool Same() const { return before == after; }
};

std::vector<Group> Groups(const std::vector<std::string_view>& before, const std::vector<std::string_view>& after) {
    std::vector<Group> groups;
    Group current;
    for (size_t i = 0; i < before.size(); ++i) {
        current.before.append(before[i]);
        current.after.append(after[i]);
        if (before[i].ends_with('\n') && after[i].ends_with('\n')) {
            groups.push_back(std::move(current));
            current = {};
        }
    }
    if (!current.before.empty() || !current.after.empty()) groups.push_back(std::move(current));
    return groups;
}

// A row of the diff: one context line, or a change of some lines for others.
struct Row {
    std::vector<std::string_view> before, after; // a context row: one line, in both
    bool change;
};

void Put(std::string& out, char mark, std::string_view line) {
    out += mark;
    out.append(line);
    if (!line.ends_with('\n')) out.append("\n\\ No newline at end of file\n");
}

std::string Range(size_t start, size_t count) {
    // A side without lines names the line before the hunk.
    return std::to_string(count == 0 ? start - 1 : start) + "," + std::to_string(count);
}

} // namespace

std::string UnifiedDiff(std::string_view path, const std::vector<std::string_view>& before,
                        const std::vector<std::string_view>& after) {
    const std::vector<Group> groups = Groups(before, after);
    std::vector<Row> rows;
    for (const Group& group : groups) {
        if (group.Same()) {
            for (std::string_view line : DiffLines(group.before)) rows.push_back({{line}, {line}, false});
        } else {
            // Changed lines next to each other make one change: all '-' lines, then all '+'.
            if (rows.empty() || !rows.back().change) rows.push_back({{}, {}, true});
            for (std::string_view line : DiffLines(group.before)) rows.back().before.push_back(line);
            for (std::string_view line : DiffLines(group.after)) rows.back().after.push_back(line);
        }
    }
    std::string out;
    // Where each row starts on either side, 1-based.
    std::vector<size_t> oldLine(rows.size() + 1, 1), newLine(rows.size() + 1, 1);
    for (size_t i = 0; i < rows.size(); ++i) {
        oldLine[i + 1] = oldLine[i] + rows[i].before.size();
        newLine[i + 1] = newLine[i] + rows[i].after.size();
    }
    for (size_t i = 0; i < rows.size();) {
        if (!rows[i].change) {
            ++i;
            continue;
        }
        // A hunk: from kContext rows before this change to kContext rows after the
        // last change that lies within 2 * kContext context rows of the one before.
        const size_t begin = i - std::min(i, kContext);
        size_t end = i + 1;
        for (;;) {
            size_t next = end;
            while (next < rows.size() && !rows[next].change && next - end < 2 * kContext) ++next;
            if (next < rows.size() && rows[next].change) end = next + 1;
            else break;
        }
        const size_t stop = std::min(rows.size(), end + kContext);
        if (out.empty()) out.append("--- a/").append(path).append("\n+++ b/").append(path).append("\n");
        out.append("@@ -" + Range(oldLine[begin], oldLine[stop] - oldLine[begin]) + " +" +
                   Range(newLine[begin], newLine[stop] - newLine[begin]) + " @@\n");
        for (size_t r = begin; r < stop; ++r) {
            if (!rows[r].change) {
                Put(out, ' ', rows[r].before.front());
                continue;
            }
            for (std::string_view line : rows[r].before) Put(out, '-', line);
            for (std::string_view line : rows[r].after) Put(out, '+', line);
        }
        i = stop;
    }
    return out;
}
