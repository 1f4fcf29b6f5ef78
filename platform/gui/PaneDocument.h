#pragma once
// The editor pane's document is UTF-8 bytes, whatever the system code page: the
// Qt port of Scintilla draws a non-UTF-8 document byte by byte as Latin-1, so a
// GBK document would show every Chinese character as two wrong ones.
//
// Under UTF-8 the document is the text itself. Under GBK each valid pair becomes
// its character's UTF-8; a byte 80..BF that is no part of a pair is stored as
// U+F700 + byte, and every other byte (C0..FF, which no UTF-8 sequence continues
// after) stays as it is. The pane shows both as hex blobs. So no edit can join
// bytes into a UTF-8 character the text never had: Scintilla never splits a
// character, and a kept byte is never followed by a kept continuation byte. For
// every byte string TextOfDocument(DocumentOfText(text)) == text.
#include "AnsiString.h"
#include "CodePage.h"

#include <optional>

// The document bytes that show the text; under UTF-8 a copy of it.
AnsiString DocumentOfText(std::string_view text, CodePage page);
// The code page bytes the document holds. A character typed or pasted that the
// code page has no bytes for becomes '?'.
AnsiString TextOfDocument(std::string_view document, CodePage page);
// Where in the document the first character lies that the code page has no
// bytes for (TextOfDocument would write it as '?'); nothing when there is none.
std::optional<size_t> FirstUnwritable(std::string_view document, CodePage page);
