#pragma once
// A unified diff from a file to its formatted text, for git apply and patch -p1.
//
// The formatter keeps the number of lines, so line i of the one text stands against
// line i of the other and no search for matches is needed. The tools that apply a
// diff cut lines at LF only, though: a line ending in a lone CR runs on into the next
// one for them. So lines are grouped until both sides have just ended at an LF, and a
// group that differs becomes one change.
#include <string>
#include <string_view>
#include <vector>

// Each element is one line with its line end; both sides have the same count.
// `path` names the file after "a/" and "b/". Empty when the texts are equal.
std::string UnifiedDiff(std::string_view path, const std::vector<std::string_view>& before,
                        const std::vector<std::string_view>& after);
