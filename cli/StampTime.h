#pragma once
// When --stamp says the text was formatted: now, or the SOURCE_DATE_EPOCH instant
// in UTC, so that builds which stamp their sources stay reproducible.
#include "SysUtils.h"

#include <optional>
#include <string>

// The instant of a SOURCE_DATE_EPOCH value (decimal seconds since 1970, UTC), or the
// reason it is not one.
struct EpochTime {
    std::optional<TDateTime> when;
    std::string error;
};
EpochTime ParseSourceDateEpoch(std::string_view value);

// SOURCE_DATE_EPOCH when set, else the local time. Raises std::invalid_argument
// naming the variable when its value is malformed.
TDateTime StampTime();
