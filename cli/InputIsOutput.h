#pragma once
// `quolmar-indent a.c >> a.c` would read its own output forever: an input that is
// the file standard output goes to, with bytes still to read, is refused, as cat does.
#include <string>

// True when the input (path, or "-" for standard input) is standard output's
// regular file and has unread bytes.
bool InputIsOutput(const std::string& path);
