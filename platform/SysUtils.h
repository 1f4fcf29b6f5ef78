#pragma once
// Run-time routines on byte strings, numbers, the clock and file names.
#include "AnsiString.h"

#include <cstdint>

// Removes every byte of code 0 to 32 at both ends; bytes of 128 and above stay.
AnsiString Trim(std::string_view text);
std::string_view TrimView(std::string_view text);

// After any number of leading spaces: [+|-]decimal digits, or a hexadecimal
// number after "$", "x", "X", "0x" or "0X" (no sign, at most eight significant
// digits, taken as a 32-bit pattern). Nothing may follow. Raises EConvertError.
int32_t StrToInt(std::string_view text);
AnsiString IntToStr(int64_t value);

// A local date and time, to the second.
struct TDateTime {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};
TDateTime Now();
// Pattern letters: yyyy, mm, dd, hh, nn (minutes), ss; every other byte is copied.
AnsiString FormatDateTime(std::string_view pattern, const TDateTime& when);

// The text after the last path separator.
AnsiString ExtractFileName(std::string_view path);
