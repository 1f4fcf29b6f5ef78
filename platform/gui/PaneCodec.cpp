/*
 * Converts between code page bytes and the QString shown in labels and combo boxes. DecodePane
 * walks the bytes once: CR LF becomes "\n", a lone CR, LF or NUL is escaped, and any other byte of
 * 80 or more starts a GBK pair (looked up in the table) or a UTF-8 sequence, depending on the
 * page. Whatever does not decode, or decodes to a character a widget would alter, becomes one
 * escape character per byte. EncodePane undoes each case one UTF-16 unit at a time, so escapes
 * give back their exact bytes and only characters with no byte form become '?'.
 */
#include "PaneCodec.h"

#include "GbkTable.h"

namespace {

void Escape(QString& out, std::string_view bytes) {
    for (unsigned char b : bytes) out.append(QChar(char16_t(kPaneEscapeBase + b)));
}

void AppendCodePoint(QString& out, char32_t c) {
    if (c < 0x10000) {
        out.append(QChar(char16_t(c)));
    } else {
        // Splits a code point above U+FFFF into a UTF-16 pair, e.g. U+1F600: 0xF600 >> 10 = 0x3D
        // gives D83D, and 0xF600 & 0x3FF = 0x200 gives DE00.
        out.append(QChar(char16_t(0xD800 + ((c - 0x10000) >> 10))));
        out.append(QChar(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF))));
    }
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
        // Only CR LF is shown as "\n", which EncodePane writes back as CR LF; a lone CR or LF is
        // escaped so it does not come back as CR LF.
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
            // The table is indexed by lead byte << 8 | trail byte; on the last byte there is no
            // trail, so c stays 0 and the pair branch is skipped.
            const char16_t c = i + 1 < n ? gbk->toChar[b << 8 | p[i + 1]] : 0;
            if (c) {
                out.append(QChar(c));
                i += 2;
            } else if (b == kGbkEuroByte) {
                out.append(QChar(kEuro));
                ++i;
            } else {
                Escape(out, bytes.substr(i, 1));
                ++i;
            }
        } else {
            char32_t c = 0;
            const size_t length = DecodeUtf8(p + i, n - i, c);
            // A length of 0 means no valid sequence starts here: only this byte is escaped and
            // decoding resumes at the next one.
            if (length == 0) {
                Escape(out, bytes.substr(i, 1));
                ++i;
            } else {
                // Every byte of the sequence is escaped, e.g. U+00A0 (C2 A0) becomes two escapes,
                // so the widget never sees the character and the bytes return unchanged.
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
    // Room for one byte per unit plus an eighth for multi-byte characters; the string still grows
    // if more is needed.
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
        } else if (gbk && c == kEuro) {
            out += char(kGbkEuroByte);
        } else if (gbk) {
            const uint16_t code = gbk->toPair[c];
            if (code) {
                out += char(code >> 8);
                out += char(code & 0xFF);
            } else {
                out += '?';
                // A character above U+FFFF with no pair becomes one '?', not one for each
                // surrogate.
                if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) ++i;
            }
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            EncodeUtf8(out, QChar::surrogateToUcs4(c, text[i + 1].unicode()));
            ++i;
        } else if (QChar::isSurrogate(c)) {
            // A lone surrogate has no UTF-8 form.
            out += '?';
        } else {
            EncodeUtf8(out, c);
        }
    }
    return out;
}
