#pragma once
// What formatting a text saw that the rules may have got wrong.
#include <cstdint>

struct FormatTally {
    int64_t depth = 0;   // the brace depth after the last line: not 0 when a "{" line has no "}" line
    uint64_t capped = 0; // lines whose indent was held at the cap
};
