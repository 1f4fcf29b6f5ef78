/*
 * Turns ignore-file lines into glob patterns and tests relative paths against them. Add parses one
 * line into a Pattern; Match scans patterns from the last, so the last matching line decides, and
 * tests anchored globs against the whole path, others against its last name. In GlobMatches, ?, *
 * and classes stay within one name; only ** crosses slashes.
 */
#include "IgnoreRules.h"

namespace {

// [abc], [a-z], [!a] or [^a] at glob[0]; `used` gets its length. False for a
// malformed class, which then matches itself literally.
bool ClassMatches(std::string_view glob, char c, size_t& used, bool& valid) {
    size_t i = 1;
    bool negate = false;
    if (i < glob.size() && (glob[i] == '!' || glob[i] == '^')) {
        negate = true;
        ++i;
    }
    bool found = false;
    const size_t first = i;
    // A ']' first in the class, after any negation, is a member rather than its end.
    for (; i < glob.size() && (glob[i] != ']' || i == first); ++i) {
        char low = glob[i];
        if (low == '\\' && i + 1 < glob.size()) low = glob[++i];
        char high = low;
        if (i + 2 < glob.size() && glob[i + 1] == '-' && glob[i + 2] != ']') {
            high = glob[i + 2];
            if (high == '\\' && i + 3 < glob.size()) high = glob[++i + 2];
            i += 2;
        }
        if (c >= low && c <= high) found = true;
    }
    // Without a closing ']' valid stays false; used spans '[' through ']', e.g. 5 for [a-z].
    valid = i < glob.size();
    used = i + 1;
    return found != negate;
}

} // namespace

bool GlobMatches(std::string_view glob, std::string_view path) {
    size_t g = 0, p = 0;
    while (g < glob.size()) {
        const char c = glob[g];
        if (c == '*') {
            // ** counts as a segment only when it fills a whole name: at the start or after '/',
            // and at the end or before '/'.
            const bool segment = (g == 0 || glob[g - 1] == '/') && g + 1 < glob.size() && glob[g + 1] == '*' &&
                                 (g + 2 == glob.size() || glob[g + 2] == '/');
            if (segment) {
                // "**": any number of whole names. At the end it takes everything left.
                if (g + 2 == glob.size()) return true;
                const std::string_view rest = glob.substr(g + 3);
                for (size_t at = p;;) {
                    if (GlobMatches(rest, path.substr(at))) return true;
                    const size_t slash = path.find('/', at);
                    if (slash == std::string_view::npos) return false;
                    at = slash + 1;
                }
            }
            while (g < glob.size() && glob[g] == '*') ++g;
            const std::string_view rest = glob.substr(g);
            // Within one name only.
            for (size_t at = p;; ++at) {
                // Tried at each place up to the next slash, the empty rest of the name included,
                // so * may match nothing but never a '/'.
                if (GlobMatches(rest, path.substr(at))) return true;
                if (at == path.size() || path[at] == '/') return false;
            }
        }
        if (p == path.size()) return false;
        if (c == '?') {
            if (path[p] == '/') return false;
        } else if (c == '[') {
            size_t used = 0;
            bool valid = false;
            const bool in = ClassMatches(glob.substr(g), path[p], used, valid);
            if (valid) {
                if (path[p] == '/' || !in) return false;
                g += used;
                ++p;
                continue;
            }
            // A malformed class, such as an unclosed '[', matches a literal '['.
            if (path[p] != '[') return false;
        } else if (c == '\\' && g + 1 < glob.size()) {
            if (path[p] != glob[++g]) return false;
        } else if (path[p] != c) {
            return false;
        }
        ++g;
        ++p;
    }
    return p == path.size();
}

void IgnoreRules::Add(std::string_view text) {
    // Trailing blanks go unless escaped; a CR of a CR LF file too.
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ') &&
           !(text.size() >= 2 && text[text.size() - 2] == '\\' && text.back() == ' '))
        text.remove_suffix(1);
    // After trimming, blank lines and # comments give no pattern.
    if (text.empty() || text[0] == '#') return;
    Pattern pattern;
    if (text[0] == '!') {
        pattern.negated = true;
        text.remove_prefix(1);
    } else if (text.starts_with("\\!") || text.starts_with("\\#")) {
        text.remove_prefix(1);
    }
    while (text.starts_with("./")) text.remove_prefix(2);
    if (text.size() > 1 && text.back() == '/') {
        pattern.folderOnly = true;
        while (text.size() > 1 && text.back() == '/') text.remove_suffix(1);
    }
    if (text.starts_with('/')) {
        pattern.anchored = true;
        text.remove_prefix(1);
    }
    // A slash inside, not only a leading one, anchors the pattern to the whole path.
    if (text.find('/') != std::string_view::npos) pattern.anchored = true;
    // Lines such as '/' or '!' leave nothing to match and are dropped.
    if (text.empty()) return;
    pattern.glob = std::string(text);
    patterns_.push_back(std::move(pattern));
}

void IgnoreRules::AddLines(std::string_view text) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        Add(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

IgnoreRules::Verdict IgnoreRules::Match(std::string_view path, bool isFolder) const {
    const size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    for (auto it = patterns_.rbegin(); it != patterns_.rend(); ++it) {
        // Folder-only patterns pass over files: 'build/' ignores a folder build but not a file of
        // that name.
        if (it->folderOnly && !isFolder) continue;
        if (GlobMatches(it->glob, it->anchored ? path : name)) return it->negated ? Verdict::Kept : Verdict::Ignored;
    }
    return Verdict::None;
}
