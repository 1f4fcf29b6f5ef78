#pragma once
// The line end written after every formatted line.
#include <cstdint>
#include <optional>
#include <string_view>

enum class LineEnd : uint8_t {
    Auto, // the input's first line end (CR LF, LF or CR), LF when it has none
    Lf,
    CrLf,
    Cr,
};

// The one table of names, as --eol and .editorconfig's end_of_line write them.
inline std::optional<LineEnd> LineEndNamed(std::string_view name) {
    if (name == "auto") return LineEnd::Auto;
    if (name == "lf") return LineEnd::Lf;
    if (name == "crlf") return LineEnd::CrLf;
    if (name == "cr") return LineEnd::Cr;
    return std::nullopt;
}

// The bytes of a fixed line end; empty for Auto.
constexpr std::string_view LineEndBytes(LineEnd eol) {
    switch (eol) {
    case LineEnd::Lf: return "\n";
    case LineEnd::CrLf: return "\r\n";
    case LineEnd::Cr: return "\r";
    case LineEnd::Auto: break;
    }
    return {};
}
