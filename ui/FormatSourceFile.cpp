#include "FormatSourceFile.h"

#include "BusyCursor.h"
#include "FormatBuffer.h"
#include "MemoryLimit.h"
#include "Unit1.h"

void FormatSourceFile(AnsiString path) {
    TBusyCursor busy;
    const AnsiString text = FormatSourceBuffer(path, {IndentUnit, BodyIndent}, TextSizeLimit());
    Form1->Memo1->Text = text;
}
