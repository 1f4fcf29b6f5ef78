#pragma once
// The four lines put above every formatted text: title and author, contact,
// time-stamp, and an empty line. Their Chinese text is in the system code page.
#include "AnsiString.h"
#include "CodePage.h"
#include "SysUtils.h"

#include <array>
#include <functional>

// Where the stamp's time comes from (a fixed one in tests).
using Clock = std::function<TDateTime()>;

inline constexpr std::string_view kStampPattern = "yyyy.mm.dd.hh.nn.ss";
inline constexpr std::string_view kContactAddress = "indent@quolmar.example";

// "yyyy.mm.dd.hh.nn.ss", 19 characters.
AnsiString TimeStampText(const TDateTime& when);
std::array<AnsiString, 4> StampLines(const TDateTime& when, CodePage page = SystemCodePage());
