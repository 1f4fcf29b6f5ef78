#pragma once
// The system code page: GBK when the locale's name says GBK, GB2312, GB18030 or
// CP936, UTF-8 otherwise (the C/POSIX locale included). Decided from the name, so
// it holds even where that locale is not installed.
#include "AnsiString.h"

enum class CodePage { Utf8, Gbk };

CodePage SystemCodePage();
// Decides the code page from a locale name such as "zh_CN.GBK".
CodePage CodePageOfLocale(std::string_view localeName);
// For tests and tools: fixes the code page for the rest of the process.
void SetSystemCodePage(CodePage page);
