#pragma once
// Text is bytes: one char is one byte, nothing converts code pages or line ends.
#include <string>
#include <string_view>

using AnsiString = std::string;
