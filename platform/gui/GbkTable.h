#pragma once
// GBK's double-byte characters both ways, and strict UTF-8, for the codecs that
// show code page bytes in the window. No Qt.
#include "AnsiString.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The private-use range a byte is shown as where nothing else keeps it exact.
inline constexpr char16_t kPaneEscapeBase = 0xF700;
// Code page 936 has one single byte above ASCII: 0x80 is the euro sign.
inline constexpr unsigned char kGbkEuroByte = 0x80;
inline constexpr char16_t kEuro = 0x20AC;

// Characters the text widgets would alter, and the escape range itself: these
// never come out of a decoded GBK pair.
bool WidgetAlters(char32_t c);

// A pair is kept only when iconv converts it to one character and that character
// back to the same pair, so table decoding is always exact.
struct GbkTables {
    std::array<char16_t, 65536> toChar {};  // lead << 8 | trail -> character, 0: none
    std::array<uint16_t, 65536> toPair {};  // character -> lead << 8 | trail, 0: none
};
const GbkTables& Gbk();

// Strict UTF-8 (no overlong forms, no surrogates, at most U+10FFFF): every
// sequence it accepts encodes back to the same bytes. Returns the length, 0 when
// the bytes at p do not start a character.
size_t DecodeUtf8(const unsigned char* p, size_t left, char32_t& c);
void EncodeUtf8(AnsiString& out, char32_t c);
