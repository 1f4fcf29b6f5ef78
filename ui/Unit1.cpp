#include "Unit1.h"

#include "Backup.h"
#include "BusyCursor.h"
#include "FileOps.h"
#include "FormatSourceFile.h"
#include "PaneCodec.h"
#include "StringList.h"
#include "SysUtils.h"
#include "ui_Unit1.h"

#include <QLineEdit>
#include <filesystem>

namespace {
// The caption of every box the file commands show.
const char* const kBoxCaption = "系统信息";

// Whether the pane's text may be written: when the code page cannot hold one of
// its characters (typed or pasted), which would reach the file as '?', the user
// is asked first, naming the first such line.
bool WritableOrAgreed(TMemo* memo) {
    const long line = memo->FirstUnwritableLine();
    if (line == 0) return true;
    return Application->Confirm(QString::fromUtf8("第 %1 行有系统代码页无法保存的字符，写入文件时将变成“?”。\n仍要写入吗？")
                                    .arg(line),
                                kBoxCaption);
}
}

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

    // An editable combo box tells its text as its name: the field it edits in
    // carries the selector's name for assistive technology.
    ComboBox1->lineEdit()->setAccessibleName(ComboBox1->accessibleName());

    OnCreate = [this](TObject* s) { FormCreate(s); };
    SpeedButton1->OnClick = [this](TObject* s) { SpeedButton1Click(s); };
    SpeedButton2->OnClick = [this](TObject* s) { SpeedButton2Click(s); };
    SpeedButton3->OnClick = [this](TObject* s) { SpeedButton3Click(s); };
    SpeedButton4->OnClick = [this](TObject* s) { SpeedButton4Click(s); };
    ComboBox1->OnChange = [this](TObject* s) { ComboBox1Change(s); };
    OnShown = [this](TObject* s) { FormShown(s); };
    OnDropFiles = [this](TObject* s, const std::vector<AnsiString>& files) { FormDropFiles(s, files); };
}

void TForm1::FormCreate(TObject*) {
    IndentUnit = StrToInt(AnsiString(ComboBox1->Text));
    BodyIndent = StrToInt(AnsiString(ComboBox1->Text));
}

void TForm1::SpeedButton4Click(TObject*) { Close(); }

// Open: choose a file, show its path, format it into the pane.
void TForm1::SpeedButton1Click(TObject*) {
    AnsiString path;
    if (OpenDialog1->Execute()) path = OpenDialog1->FileName;
    if (path.empty()) return;
    Label2->Caption = path;
    FormatSourceFile(path);
}

// "quolmar FILE": the file opens once the window is up. No arguments, nothing.
void TForm1::FormShown(TObject*) {
    if (ParamCount() == 0) return;
    std::vector<AnsiString> files;
    for (int i = 1; i <= ParamCount(); ++i) files.push_back(ParamStr(i));
    OpenGivenFiles(files);
}

void TForm1::FormDropFiles(TObject*, const std::vector<AnsiString>& Files) { OpenGivenFiles(Files); }

void TForm1::OpenGivenFiles(const std::vector<AnsiString>& files) {
    if (files.size() != 1) {
        Application->MessageBox("一次只能打开一个程序文件！", kBoxCaption);
        return;
    }
    if (files[0].empty()) {
        Application->MessageBox("只能打开本机上的程序文件！", kBoxCaption);
        return;
    }
    std::error_code ignored;
    if (std::filesystem::is_directory(files[0], ignored)) {
        Application->MessageBox(QString::fromUtf8("这是文件夹，不是程序文件：\n") + DecodePane(files[0]), kBoxCaption);
        return;
    }
    OpenDialog1->Confirm(files[0]);
    const AnsiString path = OpenDialog1->FileName;
    Label2->Caption = path;
    FormatSourceFile(path);
}

// Back up, then rewrite the file with the pane's text.
void TForm1::SpeedButton2Click(TObject*) {
    CreateDir("backup");
    const AnsiString path = OpenDialog1->FileName;
    const TDateTime when = Now(); // the backup's time stamp
    if (path.empty()) {
        Application->MessageBox("程序文件没打开！", kBoxCaption);
        return;
    }
    if (!WritableOrAgreed(Memo1)) return; // nothing backed up, nothing written
    // Never replaces an earlier backup: a second copy within the same second
    // gets a name of its own.
    bool backedUp = false;
    {
        TBusyCursor busy;
        backedUp = MakeBackup(path, "./backup", when).has_value();
    }
    if (!backedUp) {
        Application->MessageBox("程序文件备份失败！", kBoxCaption);
        return;
    }
    Application->MessageBox("程序文件备份成功，确定后将重写程序文件！", kBoxCaption);
    if (!DeleteFile(path)) {
        Application->MessageBox("程序文件删除失败，不能重写！", kBoxCaption);
        return;
    }
    {
        TBusyCursor busy;
        TStringList rewrite; // freed at the end of this block, or when writing fails
        if (FileExists(path)) rewrite.LoadFromFile(path);
        rewrite.Append(Memo1->Text);
        rewrite.SaveToFile(path);
    }
    Application->MessageBox("程序文件重写完成！", kBoxCaption);
}

// Save the pane's text, exactly, under a name the user chooses.
void TForm1::SpeedButton3Click(TObject*) {
    if (AnsiString(OpenDialog1->FileName).empty()) {
        Application->MessageBox("程序文件没打开！", kBoxCaption);
        return;
    }
    if (!SaveDialog1->Execute()) return;
    const AnsiString target = SaveDialog1->FileName;
    if (!WritableOrAgreed(Memo1)) return;
    {
        TBusyCursor busy;
        Memo1->Lines->SaveToFile(target);
    }
    Application->MessageBox("程序文件另存完成！", kBoxCaption);
}

// The indent width: both settings from the selector's text, then the open file
// formatted again from disk. A text that is no whole number is refused.
void TForm1::ComboBox1Change(TObject*) {
    const int32_t shownUnit = IndentUnit, shownBody = BodyIndent; // what the pane's text was formatted with
    try {
        IndentUnit = StrToInt(AnsiString(ComboBox1->Text));
        BodyIndent = StrToInt(AnsiString(ComboBox1->Text));
        Memo1->SetFocus();
    } catch (...) {
        ShowMessage("数据输入错误");
        ComboBox1->Text = IntToStr(4);
        return;
    }
    const AnsiString path = OpenDialog1->FileName;
    if (path.empty()) return;
    try {
        FormatSourceFile(path);
    } catch (const std::bad_alloc&) {
        // Memory ran out: the pane keeps the old width's text, so the selector
        // and the settings go back to that width.
        IndentUnit = shownUnit;
        BodyIndent = shownBody;
        ComboBox1->Text = IntToStr(shownUnit);
        throw;
    } catch (const EFileTooLarge&) {
        IndentUnit = shownUnit;
        BodyIndent = shownBody;
        ComboBox1->Text = IntToStr(shownUnit);
        throw;
    }
}
