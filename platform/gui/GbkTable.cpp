/*
 * Builds the two GBK lookup tables once, on first use of Gbk(), by asking iconv about every
 * lead/trail pair. Beside them are a strict UTF-8 decoder and its encoder, and the set of
 * characters a decoded pair must never be. Callers read the tables; nothing writes them after the
 * build.
 */
#include "GbkTable.h"

#include <iconv.h>
#include <memory>

bool WidgetAlters(char32_t c) {
    return c == 0 || c == 0xA0 || c == 0x2028 || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1 ||
           (c >= kPaneEscapeBase && c <= kPaneEscapeBase + 0xFF);
}

size_t DecodeUtf8(const unsigned char* p, size_t left, char32_t& c) {
    // Bounds-checked before reading, so a sequence cut short at `left` returns 0 instead of
    // reading past the buffer.
    auto cont = [&](size_t i) { return i < left && (p[i] & 0xC0) == 0x80; };
    unsigned char b = p[0];
    // Starting at 0xC2 rejects the overlong two-byte forms led by 0xC0 and 0xC1.
    if (b >= 0xC2 && b <= 0xDF && cont(1)) {
        c = char32_t(b & 0x1F) << 6 | (p[1] & 0x3F);
        return 2;
    }
    if (b >= 0xE0 && b <= 0xEF && cont(1) && cont(2)) {
        // After 0xE0 a second byte below 0xA0 is overlong; after 0xED one above 0x9F would encode
        // a surrogate.
        if ((b == 0xE0 && p[1] < 0xA0) || (b == 0xED && p[1] > 0x9F)) return 0;
        c = char32_t(b & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
        return 3;
    }
    if (b >= 0xF0 && b <= 0xF4 && cont(1) && cont(2) && cont(3)) {
        // After 0xF0 below 0x90 is overlong; after 0xF4 above 0x8F passes U+10FFFF.
        if ((b == 0xF0 && p[1] < 0x90) || (b == 0xF4 && p[1] > 0x8F)) return 0;
        c = char32_t(b & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 | char32_t(p[2] & 0x3F) << 6 | (p[3] & 0x3F);
        return 4;
    }
    return 0;
}

void EncodeUtf8(AnsiString& out, char32_t c) {
    if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
        // For example, U+20AC gives 0xE2, then 0x82 from (0x20AC >> 6) & 0x3F, then 0xAC.
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
    }
    out += char(0x80 | (c & 0x3F));
}

namespace {

std::unique_ptr<GbkTables> BuildGbkTables() {
    auto t = std::make_unique<GbkTables>();
    iconv_t in = iconv_open("UTF-16LE", "GBK");
    iconv_t out = iconv_open("GBK", "UTF-16LE");
    if (in == iconv_t(-1) || out == iconv_t(-1)) return t; // every high byte is then escaped
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            char pair[2] = {char(lead), char(trail)};
            char16_t wide[2] = {};
            char* src = pair;
            char* dst = reinterpret_cast<char*>(wide);
            size_t srcLeft = 2, dstLeft = sizeof wide;
            // Resets the converter's shift state so one failed pair cannot affect the next.
            iconv(in, nullptr, nullptr, nullptr, nullptr);
            // Exactly one UTF-16 unit must come out: dstLeft falls from 4 to 2.
            if (iconv(in, &src, &srcLeft, &dst, &dstLeft) == size_t(-1) || srcLeft != 0 || dstLeft != 2) continue;
            const char16_t c = wide[0];
            if (c < 0x80 || (c >= 0xD800 && c <= 0xDFFF) || WidgetAlters(c)) continue;
            char back[4] = {};
            src = reinterpret_cast<char*>(wide);
            dst = back;
            srcLeft = 2;
            dstLeft = sizeof back;
            iconv(out, nullptr, nullptr, nullptr, nullptr);
            if (iconv(out, &src, &srcLeft, &dst, &dstLeft) == size_t(-1) || dstLeft != 2 ||
                back[0] != pair[0] || back[1] != pair[1])
                continue;
            const uint16_t code = uint16_t(lead << 8 | trail);
            t->toChar[code] = c;
            // When several pairs decode to one character, the lowest pair is kept, because leads
            // and trails run upward.
            if (!t->toPair[c]) t->toPair[c] = code;
        }
    }
    iconv_close(in);
    iconv_close(out);
    return t;
}

} // namespace

const GbkTables& Gbk() {
    // A function-local static, so the build runs once even if the first calls come from several
    // threads.
    static const std::unique_ptr<GbkTables> tables = BuildGbkTables();
    return *tables;
}

