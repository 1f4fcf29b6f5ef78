/*
 * Turns SOURCE_DATE_EPOCH into a UTC date and time for the stamp, or uses the current time when
 * the variable is unset.
 */
#include "StampTime.h"

#include "sys/Process.h"

#include <charconv>
#include <stdexcept>

EpochTime ParseSourceDateEpoch(std::string_view value) {
    long long seconds = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    // The whole value must parse: "", "12x", "+5", "-5" and a count too large for long long are
    // all refused.
    if (value.empty() || error != std::errc() || end != value.data() + value.size() || seconds < 0)
        return {std::nullopt, "'" + std::string(value) + "' is not a count of seconds since 1970"};
    sys::CalendarTime utc;
    // Years past 9999 would not fit the stamp's four digits.
    if (!sys::UtcTime(seconds, utc) || utc.year > 9999)
        return {std::nullopt, "'" + std::string(value) + "' lies beyond the year 9999"};
    return {TDateTime {utc.year, utc.month, utc.day, utc.hour, utc.minute, utc.second}, {}};
}

TDateTime StampTime() {
    const char* value = sys::Environment("SOURCE_DATE_EPOCH");
    if (!value) return Now();
    EpochTime parsed = ParseSourceDateEpoch(value);
    // A malformed value stops the run rather than falling back to the current time.
    if (!parsed.when) throw std::invalid_argument("SOURCE_DATE_EPOCH " + parsed.error);
    return *parsed.when;
}
