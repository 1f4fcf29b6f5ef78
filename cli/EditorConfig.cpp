#include "EditorConfig.h"

#include <editorconfig/editorconfig.h>

#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

std::string_view Trimmed(std::string_view text) {
    const char* blanks = " \t\r\n\f\v";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool Lower(std::string_view text, std::string_view word) {
    if (text.size() != word.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
    return true;
}

// Reads the section names and the root flag of one .editorconfig; false when absent.
bool Scan(const std::string& file, bool& simple, bool& root) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::string line;
    bool preamble = true;
    while (std::getline(in, line)) {
        std::string_view text = Trimmed(line);
        if (text.empty() || text[0] == '#' || text[0] == ';') continue;
        if (text[0] == '[') {
            preamble = false;
            const size_t close = text.rfind(']');
            if (close == std::string_view::npos || !IsSimpleSection(text.substr(1, close - 1))) simple = false;
            continue;
        }
        const size_t equals = text.find_first_of("=:");
        if (preamble && equals != std::string_view::npos && Lower(Trimmed(text.substr(0, equals)), "root"))
            root = Lower(Trimmed(text.substr(equals + 1)), "true");
    }
    return true;
}

std::optional<int32_t> Count(const std::string& text) {
    int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

std::string FullPath(const std::string& path) {
    std::filesystem::path p(path);
    std::error_code ec;
    if (p.is_relative()) p = std::filesystem::current_path(ec) / p;
    return p.lexically_normal().string();
}

} // namespace

std::string ExtensionKey(std::string_view name) {
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string("/") : std::string(name.substr(dot + 1));
}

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

const EditorConfig::Folder& EditorConfig::FolderInfo(const std::string& folder) {
    auto it = folders_.find(folder);
    if (it != folders_.end()) return it->second;
    Folder info;
    bool root = false;
    const bool present = Scan(folder + (folder.ends_with('/') ? "" : "/") + ".editorconfig", info.simple, root);
    info.governed = present;
    const std::string parent = std::filesystem::path(folder).parent_path().string();
    if (!root && parent != folder && !parent.empty()) {
        const Folder& above = FolderInfo(parent);
        info.governed = info.governed || above.governed;
        info.simple = info.simple && above.simple;
    }
    return folders_.emplace(folder, info).first->second;
}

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
            else if (key == "end_of_line") {
                if (v == "lf") style.eol = "\n";
                else if (v == "crlf") style.eol = "\r\n";
                else if (v == "cr") style.eol = "\r";
            }
        }
        // Values we do not understand are left alone, as EditorConfig asks.
        style.width = Count(indentSize == "tab" ? tabWidth : indentSize);
    }
    editorconfig_handle_destroy(handle);
    return style;
}

FileStyle EditorConfig::For(const std::string& path) {
    const std::string full = FullPath(path);
    const std::filesystem::path p(full);
    const std::string folder = p.parent_path().string();
    std::lock_guard lock(mutex_);
    const Folder& info = FolderInfo(folder);
    if (!info.governed) return {};
    if (!info.simple) return Lookup(full);
    const std::string key = folder + '\0' + ExtensionKey(p.filename().string());
    auto it = styles_.find(key);
    if (it == styles_.end()) it = styles_.emplace(key, Lookup(full)).first;
    return it->second;
}
