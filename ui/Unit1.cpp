#include "Unit1.h"

#include "FormatSourceFile.h"
#include "SysUtils.h"
#include "ui_Unit1.h"

TForm1* Form1 = nullptr;
int32_t IndentUnit = 4;
int32_t BodyIndent = 4;

TForm1::TForm1(TApplication* Owner) : TForm(Owner) {
    Ui::TForm1 description;
    description.setupUi(this);
    SpeedButton1 = description.SpeedButton1;
    OpenDialog1 = description.OpenDialog1;
    Memo1 = description.Memo1;
    Label1 = description.Label1;
    Label2 = description.Label2;
    SpeedButton2 = description.SpeedButton2;
    SaveDialog1 = description.SaveDialog1;
    SpeedButton3 = description.SpeedButton3;
    SpeedButton4 = description.SpeedButton4;
    ComboBox1 = description.ComboBox1;
    Label3 = description.Label3;

    OnCreate = [this](TObject* s) { FormCreate(s); };
    SpeedButton1->OnClick = [this](TObject* s) { SpeedButton1Click(s); };
    SpeedButton2->OnClick = [this](TObject* s) { SpeedButton2Click(s); };
    SpeedButton3->OnClick = [this](TObject* s) { SpeedButton3Click(s); };
    SpeedButton4->OnClick = [this](TObject* s) { SpeedButton4Click(s); };
    ComboBox1->OnChange = [this](TObject* s) { ComboBox1Change(s); };
}

void TForm1::FormCreate(TObject*) {
    IndentUnit = StrToInt(AnsiString(ComboBox1->Text));
    BodyIndent = StrToInt(AnsiString(ComboBox1->Text));
}

void TForm1::SpeedButton4Click(TObject*) { Close(); }

void TForm1::SpeedButton1Click(TObject*) {}

void TForm1::SpeedButton2Click(TObject*) {}

void TForm1::SpeedButton3Click(TObject*) {}

void TForm1::ComboBox1Change(TObject*) {}
