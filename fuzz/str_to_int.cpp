// StrToInt against a model written apart from it, after a table of known cases.
#include "Exceptions.h"
#include "SysUtils.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

// Turns the EConvertError that StrToInt raises on rejected text into nullopt, so its result
// compares directly with the model's.
std::optional<int32_t> Parsed(std::string_view text) {
    try {
        return StrToInt(text);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

int HexDigit(char c) {
    const char* digits = "0123456789abcdef0123456789ABCDEF";
    // The NUL test matters: strchr finds the terminator for '\0', whose index 32 would give digit
    // 0.
    const char* at = c ? std::strchr(digits, c) : nullptr;
    // Upper-case letters sit 16 places after their lower-case twins, so the index modulo 16 is the
    // value: 'F' at 31 gives 15.
    return at ? static_cast<int>((at - digits) % 16) : -1;
}

// Leading spaces; then a hexadecimal pattern of at most eight significant digits
// after $, x, X, 0x or 0X; or a signed decimal within 32 bits. Nothing else.
std::optional<int32_t> Model(std::string_view s) {
    s.remove_prefix(std::min(s.find_first_not_of(' '), s.size()));
    std::string_view hex;
    if (s.starts_with("0x") || s.starts_with("0X")) hex = s.substr(2);
    else if (!s.empty() && (s[0] == '$' || s[0] == 'x' || s[0] == 'X')) hex = s.substr(1);
    // A non-null data pointer marks that a prefix was found even when no digit follows it, as in
    // "0x", which is then rejected.
    if (hex.data() != nullptr) {
        if (hex.empty()) return std::nullopt;
        for (char c : hex)
            if (HexDigit(c) < 0) return std::nullopt;
        // Zeros are dropped before the length test, so "$000000001" with nine digits still gives
        // 1.
        hex.remove_prefix(std::min(hex.find_first_not_of('0'), hex.size()));
        if (hex.size() > 8) return std::nullopt;
        uint32_t value = 0;
        for (char c : hex) value = value * 16 + static_cast<uint32_t>(HexDigit(c));
        // Eight digits fit uint32_t; the cast wraps values above INT32_MAX, so "$FFFFFFFF" gives
        // -1.
        return static_cast<int32_t>(value);
    }
    const bool negative = !s.empty() && s[0] == '-';
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
    // One sign only: "--4" and a bare "+" fail here, as does any trailing space or 'e'.
    if (s.empty() || s.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    s.remove_prefix(std::min(s.find_first_not_of('0'), s.size()));
    // Past ten significant digits no value fits 32 bits, and the limit keeps stoll within range.
    if (s.size() > 10) return std::nullopt;
    const int64_t magnitude = s.empty() ? 0 : std::stoll(std::string(s));
    const int64_t value = negative ? -magnitude : magnitude;
    // The 64-bit range test admits -2147483648 yet rejects 2147483648.
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(value);
}

struct Case {
    const char* text;
    std::optional<int32_t> value;
};
const Case kCases[] = {
    {"4", 4},          {"  8", 8},      {"+7", 7},         {"-0", 0},
    {"0008", 8},       {"$10", 16},     {"x1F", 31},       {"0XfF", 255},
    {"$FFFFFFFF", -1}, {"$000000001", 1}, {"$100000000", {}}, {"2147483647", 2147483647},
    {"-2147483648", -2147483647 - 1}, {"2147483648", {}}, {"", {}}, {" ", {}},
    {"4 ", {}},        {"\t4", {}},     {"--4", {}},       {"+", {}},
    {"$", {}},         {"0x", {}},      {"$-1", {}},       {"1e3", {}},
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Runs once before fuzzing: each case must match both the parser and the model, so the model
    // itself is checked.
    for (const Case& c : kCases)
        if (Parsed(c.text) != c.value || Model(c.text) != c.value) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Any difference in value or in rejecting aborts, so the fuzzer records that input.
    if (Parsed(text) != Model(text)) std::abort();
    return 0;
}
