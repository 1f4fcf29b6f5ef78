#pragma once
// Code page bytes <-> the text of the labels, the selector and the boxes. Bytes
// are shown decoded in the system code page; a byte that does not decode, or that
// decodes to a character a text widget would alter (U+00A0, U+2028, U+2029,
// U+FDD0, U+FDD1, the escape range itself), is shown as U+F700 + byte. A lone CR
// or LF is escaped the same way; CR LF is a line break ("\n"). So for every byte
// string EncodePane(DecodePane(bytes)) == bytes.
#include "AnsiString.h"
#include "CodePage.h"
#include "GbkTable.h"

#include <QString>

QString DecodePane(std::string_view bytes, CodePage page = SystemCodePage());
// A character with no byte form in the code page (typed by the user) becomes '?'.
AnsiString EncodePane(const QString& text, CodePage page = SystemCodePage());
