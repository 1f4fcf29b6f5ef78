#include "FormatSourceFile.h"

#include "BusyCursor.h"
#include "CodePage.h"
#include "FormatBuffer.h"
#include "MemoryLimit.h"
#include "Unit1.h"

void FormatSourceFile(AnsiString path) {
    TBusyCursor busy;
    const IndentSettings settings {IndentUnit, BodyIndent};
    const size_t limit = TextSizeLimit();
    if (SystemCodePage() != CodePage::Utf8) {
        const AnsiString text = FormatSourceBuffer(path, settings, limit);
        Form1->Memo1->Text = text;
        return;
    }
    // Formatted twice: once to learn the text's size, then straight into the
    // pane's document of that size, so that no whole copy of the text is held
    // beside it (the peak is the document, not twice the text).
    size_t size = 0;
    FormatSourceInto(path, settings, limit, Now, [&](std::string_view piece) { size += piece.size(); }, [](std::string_view) {});
    Form1->Memo1->SetDocument(size, [&](const TMemo::Append& append, const TMemo::Overwrite& overwrite) {
        FormatSourceInto(path, settings, limit, Now, append, [&](std::string_view stamp) { overwrite(0, stamp); });
    });
}
