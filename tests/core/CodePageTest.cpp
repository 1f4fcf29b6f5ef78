/*
 * Checks CodePageOfLocale. A locale whose charset after the dot, in any letter case and with or
 * without a hyphen or an @ suffix, names GBK, GB2312, GB18030 or CP936 gives Gbk. Every other
 * name, including one with no charset and the empty name, gives Utf8.
 */
#include "CodePage.h"

#include <gtest/gtest.h>

TEST(CodePage, FromTheLocaleName) {
    const std::pair<const char*, CodePage> cases[] = {
        {"zh_CN.GBK", CodePage::Gbk}, {"zh_CN.gbk", CodePage::Gbk}, {"zh_CN.GB2312", CodePage::Gbk},
        {"zh_CN.GB18030", CodePage::Gbk}, {"zh_CN.gb-18030", CodePage::Gbk}, {"zh_CN.CP936", CodePage::Gbk},
        {"zh_CN.GBK@euro", CodePage::Gbk}, {"C.UTF-8", CodePage::Utf8}, {"en_US.UTF-8", CodePage::Utf8},
        {"C", CodePage::Utf8}, {"POSIX", CodePage::Utf8}, {"zh_CN", CodePage::Utf8}, {"", CodePage::Utf8},
        {"zh_TW.BIG5", CodePage::Utf8},
    };
    for (const auto& [name, page] : cases) EXPECT_EQ(page, CodePageOfLocale(name)) << name;
}
