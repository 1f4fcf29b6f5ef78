#include "PaneCodec.h"

#include <array>
#include <iconv.h>
#include <memory>

namespace {

bool WidgetAlters(char32_t c) {
    return c == 0 || c == 0xA0 || c == 0x2028 || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1 ||
           (c >= kPaneEscapeBase && c <= kPaneEscapeBase + 0xFF);
}

void Escape(QString& out, std::string_view bytes) {
    for (unsigned char b : bytes) out.append(QChar(char16_t(kPaneEscapeBase + b)));
}

void AppendCodePoint(QString& out, char32_t c) {
    if (c < 0x10000) {
        out.append(QChar(char16_t(c)));
    } else {
        out.append(QChar(char16_t(0xD800 + ((c - 0x10000) >> 10))));
        out.append(QChar(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF))));
    }
}

// Strict UTF-8 (no overlong forms, no surrogates, at most U+10FFFF): every
// sequence it accepts encodes back to the same bytes. Returns the length, 0 when
// the bytes at p do not start a character.
size_t DecodeUtf8(const unsigned char* p, size_t left, char32_t& c) {
    auto cont = [&](size_t i) { return i < left && (p[i] & 0xC0) == 0x80; };
    unsigned char b = p[0];
    if (b >= 0xC2 && b <= 0xDF && cont(1)) {
        c = char32_t(b & 0x1F) << 6 | (p[1] & 0x3F);
        return 2;
    }
    if (b >= 0xE0 && b <= 0xEF && cont(1) && cont(2)) {
        if ((b == 0xE0 && p[1] < 0xA0) || (b == 0xED && p[1] > 0x9F)) return 0;
        c = char32_t(b & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
        return 3;
    }
    if (b >= 0xF0 && b <= 0xF4 && cont(1) && cont(2) && cont(3)) {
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
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
    }
    out += char(0x80 | (c & 0x3F));
}

// GBK's double-byte characters, both ways, taken once from iconv. A pair is kept
// only when iconv converts it to one character and that character back to the
// same pair, so table decoding is always exact.
struct GbkTables {
    std::array<char16_t, 65536> toChar {};  // lead << 8 | trail -> character, 0: none
    std::array<uint16_t, 65536> toPair {};  // character -> lead << 8 | trail, 0: none
};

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
            iconv(in, nullptr, nullptr, nullptr, nullptr);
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
            if (!t->toPair[c]) t->toPair[c] = code;
        }
    }
    iconv_close(in);
    iconv_close(out);
    return t;
}

const GbkTables& Gbk() {
    static const std::unique_ptr<GbkTables> tables = BuildGbkTables();
    return *tables;
}

} // namespace

QString DecodePane(std::string_view bytes, CodePage page) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    const GbkTables* gbk = page == CodePage::Gbk ? &Gbk() : nullptr;
    QString out;
    out.reserve(qsizetype(n));
    for (size_t i = 0; i < n;) {
        const unsigned char b = p[i];
        if (b == '\r' && i + 1 < n && p[i + 1] == '\n') {
            out.append(QChar(u'\n'));
            i += 2;
        } else if (b == '\r' || b == '\n' || b == 0) {
            Escape(out, bytes.substr(i, 1));
            ++i;
        } else if (b < 0x80) {
            out.append(QChar(char16_t(b)));
            ++i;
        } else if (gbk) {
            const char16_t c = i + 1 < n ? gbk->toChar[b << 8 | p[i + 1]] : 0;
            if (c) {
                out.append(QChar(c));
                i += 2;
            } else {
                Escape(out, bytes.substr(i, 1));
                ++i;
            }
        } else {
            char32_t c = 0;
            const size_t length = DecodeUtf8(p + i, n - i, c);
            if (length == 0) {
                Escape(out, bytes.substr(i, 1));
                ++i;
            } else {
                if (WidgetAlters(c)) Escape(out, bytes.substr(i, length));
                else AppendCodePoint(out, c);
                i += length;
            }
        }
    }
    return out;
}

AnsiString EncodePane(const QString& text, CodePage page) {
    const GbkTables* gbk = page == CodePage::Gbk ? &Gbk() : nullptr;
    AnsiString out;
    out.reserve(size_t(text.size()) + size_t(text.size()) / 8);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\n') {
            out += "\r\n";
        } else if (c < 0x80) {
            out += char(c);
        } else if (c >= kPaneEscapeBase && c <= kPaneEscapeBase + 0xFF) {
            out += char(c - kPaneEscapeBase);
        } else if (gbk) {
            const uint16_t code = gbk->toPair[c];
            if (code) {
                out += char(code >> 8);
                out += char(code & 0xFF);
            } else {
                out += '?';
                if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) ++i;
            }
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            EncodeUtf8(out, QChar::surrogateToUcs4(c, text[i + 1].unicode()));
            ++i;
        } else if (QChar::isSurrogate(c)) {
            out += '?';
        } else {
            EncodeUtf8(out, c);
        }
    }
    return out;
}
