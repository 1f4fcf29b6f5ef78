/*
 * Works out the .editorconfig style for a source file by walking its folders upward, reading each
 * folder's file once and caching what it learns in folders_. FolderInfo recurses to the parent
 * first and folds the parent's flags and chain into the child, so each folder's entry sums up
 * everything above it. For maps the folder string it is given to a Given entry, then takes one of
 * three routes: it matches the chain itself when every file is plain; otherwise it asks
 * libeditorconfig, caching the answer by nearest folder and extension when all sections are
 * simple. All maps are guarded by mutex_.
 */
#include "EditorConfig.h"

#include "EditorConfigFile.h"
#include "sys/File.h"
#include "sys/FileSystem.h"
#include "sys/Path.h"

#include <editorconfig/editorconfig.h>

#include <cctype>
#include <charconv>
#include <filesystem>
#include <cerrno>
#include <unordered_set>

namespace {

// Returns an empty view when the text is all blanks; for example, " a b\t" gives "a b".
std::string_view Trimmed(std::string_view text) {
    const char* blanks = " \t\r\n\f\v";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// `word` must already be lower-case: "ROOT" matches "root", but nothing matches "Root".
bool Lower(std::string_view text, std::string_view word) {
    if (text.size() != word.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
    return true;
}

// A real .editorconfig holds a few kilobytes and a few dozen keys; libeditorconfig
// reads a file whole and its time grows with the square of the distinct keys.
constexpr size_t kMaxSize = 1 << 20;
constexpr size_t kMaxKeys = 1000;

// Reads the section names and the root flag of one .editorconfig; false when absent.
// `error` says why one that is there cannot be used (libeditorconfig must not read it).
bool Scan(const std::string& file, bool& simple, bool& root, std::string& error, std::shared_ptr<const EditorConfigFile>& parsed) {
    // Non-blocking: a FIFO of that name must not stop the run.
    sys::File in = sys::File::Open(file, sys::kRead | sys::kNonBlocking);
    if (!in) {
        // Most folders have none: one failed open, no stream set up for it.
        if (sys::LastError() == ENOENT || sys::LastError() == ENOTDIR) return false;
        error = file + ": cannot be read: " + sys::ErrorText(sys::LastError());
        return true;
    }
    sys::FileInfo info;
    std::string bytes;
    // The read loop below runs only while error is empty, so the first problem found is the one
    // reported.
    if (!in.Info(info)) error = file + ": cannot be read: " + sys::ErrorText(sys::LastError());
    else if (!info.IsRegular()) error = file + ": not a regular file";
    else if (info.size > kMaxSize) error = file + ": larger than 1 MiB";
    char buffer[4096];
    // The size is checked again as bytes arrive, because info.size holds only for the moment Info
    // was called.
    while (error.empty()) {
        const int64_t n = in.Read(buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) error = file + ": cannot be read: " + sys::ErrorText(sys::LastError());
        else if (bytes.size() + static_cast<size_t>(n) > kMaxSize) error = file + ": larger than 1 MiB";
        else bytes.append(buffer, static_cast<size_t>(n));
    }
    if (!error.empty()) return true;
    // Parsed even when the file is not plain; ParseEditorConfig then clears its sections and
    // FolderInfo sees own->plain false.
    parsed = std::make_shared<const EditorConfigFile>(ParseEditorConfig(bytes));
    std::unordered_set<std::string> keys;
    bool preamble = true;
    std::string_view rest = bytes;
    // A second pass over the same bytes, separate from ParseEditorConfig: it counts distinct keys,
    // judges section shapes for the library route and finds root.
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        std::string_view text = Trimmed(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (text.empty() || text[0] == '#' || text[0] == ';') continue;
        if (text[0] == '[') {
            preamble = false;
            const size_t close = text.rfind(']');
            // "[]" has close at 1, which gives an empty name that IsSimpleSection rejects.
            if (close == std::string_view::npos || !IsSimpleSection(text.substr(1, close - 1))) simple = false;
            continue;
        }
        const size_t equals = text.find_first_of("=:");
        // Keys are counted across the whole file, preamble included, and a repeated key counts
        // once; the 1001st distinct key fails the file.
        if (equals != std::string_view::npos && keys.emplace(Trimmed(text.substr(0, equals))).second &&
            keys.size() > kMaxKeys) {
            error = file + ": more than " + std::to_string(kMaxKeys) + " different keys";
            return true;
        }
        // Only a preamble line sets root, and the last such line wins; "ROOT = True" counts as
        // true.
        if (preamble && equals != std::string_view::npos && Lower(Trimmed(text.substr(0, equals)), "root"))
            root = Lower(Trimmed(text.substr(equals + 1)), "true");
    }
    return true;
}

// Rejects empty text, trailing characters, overflow and negatives: "4" gives 4, while "4x" and
// "-1" give nullopt.
std::optional<int32_t> Count(const std::string& text) {
    int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

// With cwd "/p", "src/../a" becomes "/p/a"; an absolute path ignores cwd.
std::string FullPath(const std::string& cwd, const std::string& path) {
    std::filesystem::path p = sys::PathOf(path);
    if (p.is_relative()) p = sys::PathOf(cwd) / p; // "/x" on Windows takes the drive of cwd
    return sys::Utf8Of(p.lexically_normal());
}

} // namespace

// "a.tar.gz" gives "gz", ".bashrc" gives "bashrc" and "Makefile" gives "/". A '/' can never be a
// real extension, so that key cannot collide with one.
std::string ExtensionKey(std::string_view name) {
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string("/") : std::string(name.substr(dot + 1));
}

// "*.{c,h}" is simple; "*.c.in", "*.{}", "*.{c,,h}" and "*.{,c}" are not.
bool IsSimpleSection(std::string_view section) {
    if (section == "*") return true;
    if (!section.starts_with("*.")) return false;
    std::string_view ext = section.substr(2);
    if (ext.empty()) return false;
    if (ext.front() == '{') {
        if (!ext.ends_with('}') || ext.size() < 3) return false;
        ext = ext.substr(1, ext.size() - 2);
    }
    for (char c : ext)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '+' && c != ',') return false;
    return ext.front() != ',' && ext.back() != ',' && ext.find(",,") == std::string_view::npos;
}

// Memoized. The recursion stops where parent_path gives back the same folder, such as "/".
// noneHere drops by one per level, so the first noneHere folders skip Scan. Entries of a std::map
// keep their address, so `above` stays valid across the later emplace.
const EditorConfig::Folder& EditorConfig::FolderInfo(const std::string& folder, unsigned noneHere) {
    auto it = folders_.find(folder);
    if (it != folders_.end()) return it->second;
    Folder info;
    bool root = false;
    std::shared_ptr<const EditorConfigFile> own;
    const bool present = noneHere == 0 && Scan(folder + (folder.ends_with('/') ? "" : "/") + ".editorconfig", info.simple, root, info.error, own);
    info.governed = present;
    if (present) info.nearest = folder;
    // A folder without a file counts as plain. One whose Scan failed leaves `own` null and so is
    // not plain.
    info.plain = !present || (own && own->plain);
    const std::string parent = sys::Utf8Of(sys::PathOf(folder).parent_path());
    if (parent != folder && !parent.empty()) {
        const Folder& above = FolderInfo(parent, noneHere ? noneHere - 1 : 0);
        // libeditorconfig opens every .editorconfig up to the top, even above root = true.
        if (info.error.empty()) info.error = above.error;
        // Plain only if every file up to the top is: the library reports a malformed one even above root.
        info.plain = info.plain && above.plain;
        // root = true cuts the chain, governed, simple and nearest at this folder, but error and
        // plain still come from above.
        if (!root) {
            info.chain = above.chain;
            info.governed = info.governed || above.governed;
            info.simple = info.simple && above.simple;
            if (!present) info.nearest = above.nearest;
        }
    }
    if (present && own) {
        // The folder as the library names it: the file's path less "/.editorconfig".
        std::string dir = folder;
        while (dir.ends_with('/')) dir.pop_back();
        // The parent's chain was copied first, so appending keeps the farthest-first order.
        info.chain.emplace_back(std::move(dir), own.get());
        info.own = std::move(own);
    }
    return folders_.emplace(folder, std::move(info)).first->second;
}

// A positive status is the line number of a parse error, a negative one is a library error code,
// and zero is success.
FileStyle EditorConfig::Lookup(const std::string& fullPath) {
    FileStyle style;
    editorconfig_handle handle = editorconfig_handle_init();
    const int status = editorconfig_parse(fullPath.c_str(), handle);
    if (status > 0) {
        const char* file = editorconfig_handle_get_err_file(handle);
        style.error = std::string(file ? file : ".editorconfig") + ":" + std::to_string(status) +
                      ": malformed line in .editorconfig";
    } else if (status < 0) {
        style.error = std::string(".editorconfig: ") + editorconfig_get_error_msg(status);
    } else {
        std::string indentSize, tabWidth;
        for (int i = 0, n = editorconfig_handle_get_name_value_count(handle); i < n; ++i) {
            const char* name = nullptr;
            const char* value = nullptr;
            editorconfig_handle_get_name_value(handle, i, &name, &value);
            const std::string_view key = name;
            const std::string v = value;
            if (key == "indent_size") indentSize = v;
            else if (key == "tab_width") tabWidth = v;
            else if (key == "indent_style") style.tabs = v == "tab";
            else if (key == "end_of_line" && v != "auto") style.eol = LineEndNamed(v);
        }
        // Values we do not understand are left alone, as EditorConfig asks.
        style.width = Count(indentSize == "tab" ? tabWidth : indentSize);
    }
    editorconfig_handle_destroy(handle);
    return style;
}

FileStyle EditorConfig::For(const std::string& path, unsigned noneHere) {
    std::unique_lock lock(mutex_);
    const size_t slash = path.rfind('/');
    // "src/a.c" gives dir "src/" and base "a.c"; "a.c" gives dir "" and base "a.c".
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string_view base = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    auto known = given_.find(dir);
    if (known == given_.end()) {
        if (cwd_.empty()) {
            // Read once on first use, so later changes of the current folder are not seen.
            cwd_ = sys::CurrentFolder();
        }
        std::string full = FullPath(cwd_, dir.empty() ? std::string(".") : dir);
        while (full.size() > 1 && (full.ends_with('/') || full.ends_with("/."))) full.resize(full.size() - (full.ends_with('/') ? 1 : 2));
        const Folder* info = &FolderInfo(full, noneHere);
        // Files that share a nearest folder share one cache, but only when every governing section
        // is simple.
        Styles* styles = info->governed && info->simple ? &styles_[info->nearest] : nullptr;
        known = given_.emplace(dir, Given {std::move(full), info, styles}).first;
    }
    const Given& given = known->second;
    if (!given.info->error.empty()) {
        // Formatting on at the default width would give the wrong text without a word.
        FileStyle style;
        style.error = given.info->error + ": not used";
        return style;
    }
    // Nothing governs the folder: an empty style, with no width or line end.
    if (!given.info->governed) return {};
    auto fullPath = [&] { return given.full + (given.full.ends_with('/') ? "" : "/") + std::string(base); };
    if (readOwn_ && given.info->plain) {
        // What a folder knows stays as it is once known: the matching needs no lock.
        lock.unlock();
        // The chain points into Folder::own, which lives as long as its folders_ entry.
        return StyleFromChain(given.info->chain, fullPath());
    }
    // A section of another shape can depend on the whole name, so each file is a fresh, uncached
    // library call.
    if (!given.styles) return Lookup(fullPath());
    const std::string key = ExtensionKey(base);
    auto it = given.styles->find(key);
    // The first file with a given extension pays for the library call, under the lock; the others
    // with that extension reuse the result.
    if (it == given.styles->end()) it = given.styles->emplace(key, Lookup(fullPath())).first;
    return it->second;
}
