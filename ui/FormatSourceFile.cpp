#include "FormatSourceFile.h"

#include "FormatFile.h"
#include "Unit1.h"

void FormatSourceFile(AnsiString path) {
    const AnsiString text = FormatSourceText(path, {IndentUnit, BodyIndent});
    Form1->Memo1->Text = text;
}
