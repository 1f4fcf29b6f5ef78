#include "EditorConfigFile.h"

#include <cctype>
#include <charconv>
#include <optional>

namespace {

constexpr char kStar = '\1', kStars = '\2', kAny = '\3', kSlashStars = '\4';
// Past these the library skips a line or cuts it where we would not.
constexpr size_t kMaxLine = 4000, kMaxName = 1024, kMaxValue = 4096, kMaxSection = 4096;
constexpr size_t kMaxAlternatives = 256;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::string Lowered(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

bool Caseless(std::string_view text, std::string_view word) { return Lowered(text) == word; }

// Appends each alternative of pattern[at..) up to the '}' closing the group (or
// the end) to `outs`, each prefixed by its `prefix`. False: not a plain pattern.
bool Expand(std::string_view pattern, size_t& at, bool inGroup, std::vector<std::string>& outs) {
    std::vector<std::string> current = {""};
    std::vector<std::string> done;
    while (at < pattern.size()) {
        const char c = pattern[at];
        if (c == '\\' || c == '[' || c == ']' || c < ' ') return false;
        if (c == '}') {
            if (!inGroup) return false;
            ++at;
            break;
        }
        if (c == ',') {
            if (!inGroup) return false;
            done.insert(done.end(), current.begin(), current.end());
            current = {""};
            ++at;
            continue;
        }
        std::vector<std::string> pieces;
        if (c == '{') {
            // A group without a comma before its '}' is a literal or a number range.
            const size_t close = pattern.find('}', at + 1);
            const size_t comma = pattern.find(',', at + 1);
            if (close == std::string_view::npos || comma == std::string_view::npos || comma > close) return false;
            ++at;
            if (!Expand(pattern, at, true, pieces)) return false;
        } else if (c == '*') {
            const bool two = at + 1 < pattern.size() && pattern[at + 1] == '*';
            pieces = {std::string(1, two ? kStars : kStar)};
            at += two ? 2 : 1;
        } else if (c == '?') {
            pieces = {std::string(1, kAny)};
            ++at;
        } else if (pattern.substr(at).starts_with("/**/")) {
            pieces = {std::string(1, kSlashStars)};
            at += 4;
        } else {
            pieces = {std::string(1, c)};
            ++at;
        }
        std::vector<std::string> next;
        for (const std::string& head : current)
            for (const std::string& piece : pieces) next.push_back(head + piece);
        if (next.size() > kMaxAlternatives) return false;
        current = std::move(next);
    }
    done.insert(done.end(), current.begin(), current.end());
    if (done.size() > kMaxAlternatives) return false;
    outs.insert(outs.end(), done.begin(), done.end());
    return true;
}

bool BracesPaired(std::string_view text) {
    int open = 0;
    for (char c : text) {
        if (c == '{') ++open;
        else if (c == '}' && --open < 0) return false;
    }
    return open == 0;
}

} // namespace

EditorConfigFile ParseEditorConfig(std::string_view bytes) {
    EditorConfigFile file;
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    if (bytes.find('\0') != std::string_view::npos) file.plain = false;
    bool preamble = true;
    while (!bytes.empty() && file.plain) {
        const size_t end = bytes.find('\n');
        const std::string_view raw = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        const std::string_view text = Trim(raw);
        if (text.empty() || text[0] == '#' || text[0] == ';') continue;
        if (raw.size() > kMaxLine || text.find_first_of("#;") != std::string_view::npos) {
            file.plain = false;
            break;
        }
        if (text[0] == '[') {
            if (text.back() != ']' || text.size() - 2 > kMaxSection) {
                file.plain = false;
                break;
            }
            preamble = false;
            const std::string_view name = text.substr(1, text.size() - 2);
            // The section's place below the file's folder, as the library puts it.
            std::string pattern = name.find('/') == std::string_view::npos ? "**/" + std::string(name)
                                  : name.starts_with('/')                 ? std::string(name)
                                                                          : "/" + std::string(name);
            EditorConfigFile::Section section;
            size_t at = 0;
            if (!BracesPaired(pattern) || !Expand(pattern, at, false, section.patterns) || at != pattern.size()) {
                file.plain = false;
                break;
            }
            file.sections.push_back(std::move(section));
            continue;
        }
        size_t split = text.find('=');
        if (split == std::string_view::npos) split = text.find(':');
        if (split == std::string_view::npos) { // the library reports the line
            file.plain = false;
            break;
        }
        const std::string_view key = Trim(text.substr(0, split)), value = Trim(text.substr(split + 1));
        if (key.size() > kMaxName || value.size() > kMaxValue) continue; // skipped there too
        if (preamble) {
            if (Caseless(key, "root") && Caseless(value, "true")) file.root = true;
            continue; // no file matches a key above every section
        }
        const std::string name = Lowered(key);
        for (int k = 0; k < static_cast<int>(std::size(kKeys)); ++k)
            if (name == kKeys[k]) file.sections.back().properties.emplace_back(k, k == 2 ? std::string(value) : Lowered(value));
    }
    if (!file.plain) file.sections.clear();
    return file;
}

namespace {

// A pattern of literals, * and ? against a name without '/', by the usual two
// fingers: a mismatch after a * takes that * one letter further.
bool NameMatches(std::string_view pattern, std::string_view name) {
    size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == kAny || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == kStar) {
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == kStar) ++p;
    return p == pattern.size();
}

} // namespace

bool FlatPatternMatches(std::string_view pattern, std::string_view path) {
    // Most sections fail on their last letters ("*.md" against "a.c"): those first.
    size_t tail = 0;
    while (tail < pattern.size() && pattern[pattern.size() - 1 - tail] > kSlashStars) ++tail;
    if (!path.ends_with(pattern.substr(pattern.size() - tail))) return false;
    size_t head = 0;
    while (head < pattern.size() - tail && pattern[head] > kSlashStars) ++head;
    if (!path.starts_with(pattern.substr(0, head))) return false;
    if (head + tail == pattern.size()) return path.size() == pattern.size();
    if (head + tail > path.size()) return false;
    // What the literals at both ends leave, matched on what they leave of the path.
    const std::string_view middle = pattern.substr(head, pattern.size() - head - tail);
    const std::string_view rest = path.substr(head, path.size() - head - tail);
    if (middle.size() == 1 && middle[0] == kStars) return true;
    if (middle.size() == 1 && middle[0] == kStar) return rest.find('/') == std::string_view::npos;
    // A section without a '/' of its own, "**/NAME": NAME against the last name.
    if (pattern.size() >= 2 && pattern[0] == kStars && pattern[1] == '/' &&
        pattern.find_first_of(std::string_view("/\2\4", 3), 2) == std::string_view::npos && path.starts_with('/'))
        return NameMatches(pattern.substr(2), path.substr(path.rfind('/') + 1));
    pattern = middle;
    path = rest;
    // The positions of `path` reachable after each step of the pattern.
    const size_t n = path.size();
    // Fresh each call (sections are matched once per folder and extension): a
    // thread_local vector would be freed at a thread's end, which MinGW's emulated
    // thread-local storage can do after the vector's own storage is gone.
    std::vector<char> at(n + 1, 0), next(n + 1, 0);
    at[0] = 1;
    for (const char step : pattern) {
        std::fill(next.begin(), next.end(), 0);
        bool any = false;
        switch (step) {
        case kStar: // [^/]*
            for (size_t j = 0, open = 0; j <= n; ++j) {
                if (at[j]) open = 1;
                if (open) next[j] = 1;
                if (j < n && path[j] == '/') open = 0;
            }
            break;
        case kStars: // .*
            for (size_t j = 0, open = 0; j <= n; ++j) {
                if (at[j]) open = 1;
                if (open) next[j] = 1;
            }
            break;
        case kAny: // [^/]
            for (size_t j = 0; j < n; ++j)
                if (at[j] && path[j] != '/') next[j + 1] = 1;
            break;
        case kSlashStars: // (/|/.*/)
            for (size_t j = 0, open = 0; j < n; ++j) {
                if (path[j] == '/' && open) next[j + 1] = 1; // the closing '/' of /.*/
                if (at[j] && path[j] == '/') {
                    next[j + 1] = 1;
                    open = 1;
                }
            }
            break;
        default:
            for (size_t j = 0; j < n; ++j)
                if (at[j] && path[j] == step) next[j + 1] = 1;
        }
        for (char reached : next) any = any || reached;
        if (!any) return false;
        at.swap(next);
    }
    return at[n] != 0;
}

FileStyle StyleFromChain(const EditorConfigChain& chain, std::string_view fullPath) {
    std::optional<std::string_view> values[std::size(kKeys)];
    for (const auto& [folder, file] : chain) {
        if (!fullPath.starts_with(folder)) continue;
        const std::string_view below = fullPath.substr(folder.size());
        for (const EditorConfigFile::Section& section : file->sections) {
            bool matches = false;
            for (const std::string& pattern : section.patterns)
                if ((matches = FlatPatternMatches(pattern, below))) break;
            if (matches)
                for (const auto& [key, value] : section.properties) values[key] = value;
        }
    }
    // The library's rules for tabs and widths (values are lower-case but tab_width's).
    auto& [indentStyle, indentSize, tabWidth, endOfLine] = values;
    if (indentStyle && !indentSize && *indentStyle == "tab") indentSize = "tab";
    if (indentSize && tabWidth && *indentSize == "tab") indentSize = tabWidth;
    FileStyle style;
    // "tab" left means no tab_width: no width.
    const std::string width(indentSize && *indentSize != "tab" ? *indentSize : "");
    int32_t count = 0;
    auto [end, error] = std::from_chars(width.data(), width.data() + width.size(), count);
    if (!width.empty() && error == std::errc() && end == width.data() + width.size() && count >= 0) style.width = count;
    style.tabs = indentStyle && *indentStyle == "tab";
    if (endOfLine && *endOfLine != "auto") style.eol = LineEndNamed(std::string(*endOfLine));
    return style;
}
