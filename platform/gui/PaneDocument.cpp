/*
 * Converts the code page text into the UTF-8 document the pane holds and back, and finds the first
 * character the code page cannot write. Under any page but GBK the text is copied unchanged and
 * nothing is unwritable. Under GBK, DocumentOfText turns valid pairs into UTF-8, escapes stray
 * continuation bytes and keeps other high bytes raw. TextOfDocument reverses this, writing any
 * byte that begins no valid UTF-8 sequence back as it is, and FirstUnwritable uses the same test
 * as its '?' case.
 */
#include "PaneDocument.h"

#include "GbkTable.h"

namespace {

bool Continuation(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

} // namespace

AnsiString DocumentOfText(std::string_view text, CodePage page) {
    if (page != CodePage::Gbk) return AnsiString(text);
    const GbkTables& gbk = Gbk();
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    AnsiString out;
    // A two-byte pair becomes at most three UTF-8 bytes, since its character is one UTF-16 unit;
    // an escaped single byte grows to three.
    out.reserve(n + n / 2);
    for (size_t i = 0; i < n;) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            out += char(b);
            ++i;
            continue;
        }
        const char16_t c = i + 1 < n ? gbk.toChar[b << 8 | p[i + 1]] : 0;
        if (c) {
            EncodeUtf8(out, c);
            i += 2;
        } else if (b == kGbkEuroByte) {
            EncodeUtf8(out, kEuro);
            ++i;
        } else if (Continuation(b)) {
            // Never kept as it is: an edit that brings it next to a kept lead
            // byte (a space between them deleted) would join them into a
            // character the file never had.
            EncodeUtf8(out, char32_t(kPaneEscapeBase + b));
            ++i;
        } else {
            out += char(b); // C0..FF: no UTF-8 sequence starts with it and continues
            ++i;
        }
    }
    return out;
}

AnsiString TextOfDocument(std::string_view document, CodePage page) {
    if (page != CodePage::Gbk) return AnsiString(document);
    const GbkTables& gbk = Gbk();
    const auto* p = reinterpret_cast<const unsigned char*>(document.data());
    const size_t n = document.size();
    AnsiString out;
    out.reserve(n);
    for (size_t i = 0; i < n;) {
        const unsigned char b = p[i];
        char32_t c = 0;
        // ASCII skips decoding; a length of 0 marks a raw byte kept by DocumentOfText.
        const size_t length = b < 0x80 ? 0 : DecodeUtf8(p + i, n - i, c);
        if (length == 0) {
            out += char(b); // ASCII, or a byte kept as it was
            ++i;
            continue;
        }
        i += length;
        if (c >= kPaneEscapeBase && c <= kPaneEscapeBase + 0xFF) {
            out += char(c - kPaneEscapeBase);
        } else if (c == kEuro) {
            out += char(kGbkEuroByte);
        } else if (c < 0x10000 && gbk.toPair[c]) {
            out += char(gbk.toPair[c] >> 8);
            out += char(gbk.toPair[c] & 0xFF);
        } else {
            // Characters above U+FFFF and those without a pair land here.
            out += '?';
        }
    }
    return out;
}

std::optional<size_t> FirstUnwritable(std::string_view document, CodePage page) {
    if (page != CodePage::Gbk) return std::nullopt;
    const GbkTables& gbk = Gbk();
    const auto* p = reinterpret_cast<const unsigned char*>(document.data());
    const size_t n = document.size();
    for (size_t i = 0; i < n;) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        char32_t c = 0;
        const size_t length = DecodeUtf8(p + i, n - i, c);
        // An invalid sequence is a kept raw byte, which TextOfDocument writes back as it is, so it
        // is never unwritable.
        if (length == 0) {
            ++i;
            continue;
        }
        const bool escape = c >= kPaneEscapeBase && c <= kPaneEscapeBase + 0xFF;
        // i is the byte offset where the character starts.
        if (!escape && c != kEuro && !(c < 0x10000 && gbk.toPair[c])) return i;
        i += length;
    }
    return std::nullopt;
}
