#include "CodePage.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

namespace {

std::optional<CodePage>& Chosen() {
    static std::optional<CodePage> chosen;
    return chosen;
}

// The locale name that rules LC_CTYPE: LC_ALL, then LC_CTYPE, then LANG.
std::string_view CtypeLocaleName() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return "C";
}

} // namespace

CodePage CodePageOfLocale(std::string_view localeName) {
    std::string name(localeName);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    size_t dot = name.find('.');
    if (dot == std::string::npos) return CodePage::Utf8;
    std::string codeset = name.substr(dot + 1, name.find('@', dot) - dot - 1);
    codeset.erase(std::remove(codeset.begin(), codeset.end(), '-'), codeset.end());
    for (const char* gbk : {"gbk", "gb2312", "gb18030", "cp936"})
        if (codeset == gbk) return CodePage::Gbk;
    return CodePage::Utf8;
}

CodePage SystemCodePage() {
    auto& chosen = Chosen();
    if (!chosen) chosen = CodePageOfLocale(CtypeLocaleName());
    return *chosen;
}

void SetSystemCodePage(CodePage page) { Chosen() = page; }
