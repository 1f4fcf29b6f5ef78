/*
 * Maps a locale name to a code page and caches the system's one in a static, filled from the
 * character set locale on the first SystemCodePage call unless SetSystemCodePage came first.
 */
#include "CodePage.h"

#include "sys/Process.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

std::optional<CodePage>& Chosen() {
    static std::optional<CodePage> chosen;
    return chosen;
}

} // namespace

CodePage CodePageOfLocale(std::string_view localeName) {
    std::string name(localeName);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    size_t dot = name.find('.');
    if (dot == std::string::npos) return CodePage::Utf8;
    // The codeset runs from after the dot to an '@' or the end: "zh_CN.GB-2312@x" gives "gb2312"
    // once dashes go.
    std::string codeset = name.substr(dot + 1, name.find('@', dot) - dot - 1);
    codeset.erase(std::remove(codeset.begin(), codeset.end(), '-'), codeset.end());
    for (const char* gbk : {"gbk", "gb2312", "gb18030", "cp936"})
        if (codeset == gbk) return CodePage::Gbk;
    return CodePage::Utf8;
}

CodePage SystemCodePage() {
    auto& chosen = Chosen();
    if (!chosen) chosen = CodePageOfLocale(sys::CharacterSetLocale());
    return *chosen;
}

void SetSystemCodePage(CodePage page) { Chosen() = page; }
