/*
 * Carries out the byte-string, number, clock and file-name routines. Trimming goes by byte value.
 * Parsing an integer quotes the whole text in its EConvertError. Dates are formatted by scanning a
 * pattern for tokens and padding each field with zeros. File names are cut at the last slash.
 */
#include "SysUtils.h"

#include "Exceptions.h"
#include "sys/Process.h"

// Both ends move inward until they meet, so "  ab\t" gives "ab", and a text made only of spaces
// and control bytes gives an empty view.
std::string_view TrimView(std::string_view text) {
    size_t first = 0, last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= 32) ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32) --last;
    return text.substr(first, last - first);
}

AnsiString Trim(std::string_view text) { return AnsiString(TrimView(text)); }

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The message quotes the text as passed in, leading spaces included, not the part left after
// parsing.
[[noreturn]] void NotAnInteger(std::string_view text) {
    throw EConvertError("'" + AnsiString(text) + "' is not a valid integer value");
}

} // namespace

int32_t StrToInt(std::string_view text) {
    std::string_view s = text;
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);

    size_t prefix = 0;
    // "$", "x" and "X" take one byte and "0x" takes two. A bare "0" stays decimal, because the
    // second test needs two bytes.
    if (!s.empty() && (s[0] == '$' || s[0] == 'x' || s[0] == 'X')) prefix = 1;
    else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) prefix = 2;
    if (prefix) {
        std::string_view digits = s.substr(prefix);
        if (digits.empty()) NotAnInteger(text);
        uint32_t value = 0;
        int significant = 0;
        for (char c : digits) {
            int v = HexValue(c);
            if (v < 0) NotAnInteger(text);
            // Counting starts at the first nonzero digit, so leading zeros are free: "$00000000FF"
            // passes, but nine significant digits are refused.
            if (significant || v) ++significant;
            if (significant > 8) NotAnInteger(text);
            value = (value << 4) | static_cast<uint32_t>(v);
        }
        // Values above 0x7FFFFFFF come back negative: "$FFFFFFFF" gives -1.
        return static_cast<int32_t>(value);
    }

    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // A sign on its own, an empty text or a text of spaces alone is refused here.
    if (s.empty()) NotAnInteger(text);
    int64_t value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') NotAnInteger(text);
        value = value * 10 + (c - '0');
        // The check after each digit keeps the value small, and lets 2147483648 through only so
        // that "-2147483648" parses; the check after the sign refuses it when it is positive.
        if (value > 2147483648LL) NotAnInteger(text);
    }
    if (negative) value = -value;
    if (value > 2147483647LL) NotAnInteger(text);
    return static_cast<int32_t>(value);
}

AnsiString IntToStr(int64_t value) { return std::to_string(value); }

TDateTime Now() {
    const sys::CalendarTime t = sys::LocalNow();
    return {t.year, t.month, t.day, t.hour, t.minute, t.second};
}

namespace {

// Zeros are only added, never cut: Year 12345 under "yyyy" stays five digits, and Month 3 under
// "mm" gives "03".
void AppendPadded(AnsiString& out, int value, int width) {
    AnsiString digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), '0');
    out += digits;
}

} // namespace

AnsiString FormatDateTime(std::string_view pattern, const TDateTime& when) {
    AnsiString out;
    size_t i = 0;
    // substr is clipped at the end of the pattern, so a token cut short there does not match and
    // its bytes are copied.
    auto at = [&](std::string_view token) { return pattern.substr(i, token.size()) == token; };
    while (i < pattern.size()) {
        if (at("yyyy")) { AppendPadded(out, when.Year, 4); i += 4; }
        else if (at("mm")) { AppendPadded(out, when.Month, 2); i += 2; }
        else if (at("dd")) { AppendPadded(out, when.Day, 2); i += 2; }
        else if (at("hh")) { AppendPadded(out, when.Hour, 2); i += 2; }
        else if (at("nn")) { AppendPadded(out, when.Minute, 2); i += 2; }
        else if (at("ss")) { AppendPadded(out, when.Second, 2); i += 2; }
        else out += pattern[i++];
    }
    return out;
}

AnsiString ExtractFileName(std::string_view path) {
    // Only '/' separates, so a path ending in '/' gives an empty name.
    size_t slash = path.rfind('/');
    return AnsiString(slash == std::string_view::npos ? path : path.substr(slash + 1));
}
