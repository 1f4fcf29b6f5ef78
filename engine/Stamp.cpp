#include "Stamp.h"

namespace {

struct StampTexts {
    std::string_view title;   // "//Quolmar  程序设计：Varnesh"
    std::string_view contact; // "//有建议请联系  "
    std::string_view comma;   // "，" of the third line
};

// The same texts as GBK bytes and as UTF-8, so each system gets them in its own
// code page and no file ends up with mixed encodings.
constexpr StampTexts kGbk {
    "//Quolmar  \xB3\xCC\xD0\xF2\xC9\xE8\xBC\xC6\xA3\xBAVarnesh",
    "//\xD3\xD0\xBD\xA8\xD2\xE9\xC7\xEB\xC1\xAA\xCF\xB5  ",
    "\xA3\xAC",
};
constexpr StampTexts kUtf8 {
    "//Quolmar  程序设计：Varnesh",
    "//有建议请联系  ",
    "，",
};

} // namespace

AnsiString TimeStampText(const TDateTime& when) { return FormatDateTime(kStampPattern, when); }

std::array<AnsiString, 4> StampLines(const TDateTime& when, CodePage page) {
    const StampTexts& t = page == CodePage::Gbk ? kGbk : kUtf8;
    return {
        AnsiString(t.title),
        AnsiString(t.contact) + AnsiString(kContactAddress),
        "//" + TimeStampText(when) + AnsiString(t.comma) + "Quolmar",
        AnsiString(),
    };
}
