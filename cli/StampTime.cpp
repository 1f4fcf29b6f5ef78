#include "StampTime.h"

#include <charconv>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

EpochTime ParseSourceDateEpoch(std::string_view value) {
    long long seconds = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    if (value.empty() || error != std::errc() || end != value.data() + value.size() || seconds < 0)
        return {std::nullopt, "'" + std::string(value) + "' is not a count of seconds since 1970"};
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc {};
    // Years past 9999 would not fit the stamp's four digits.
    if (!gmtime_r(&t, &utc) || utc.tm_year + 1900 > 9999)
        return {std::nullopt, "'" + std::string(value) + "' lies beyond the year 9999"};
    return {TDateTime {utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec}, {}};
}

TDateTime StampTime() {
    const char* value = std::getenv("SOURCE_DATE_EPOCH");
    if (!value) return Now();
    EpochTime parsed = ParseSourceDateEpoch(value);
    if (!parsed.when) throw std::invalid_argument("SOURCE_DATE_EPOCH " + parsed.error);
    return *parsed.when;
}
