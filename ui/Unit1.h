#pragma once
// The main window: its controls, created from the form description Unit1.ui,
// and the handlers that carry the program's logic.
#include "SpeedButton.h"
#include "FileDialogs.h"
#include "Application.h"
#include "TextControls.h"

#include <cstdint>
#include <vector>

class TForm1 : public TForm {
public:
    TSpeedButton* SpeedButton1;
    TOpenDialog* OpenDialog1;
    TMemo* Memo1;
    TLabel* Label1;
    TLabel* Label2;
    TSpeedButton* SpeedButton2;
    TSaveDialog* SaveDialog1;
    TSpeedButton* SpeedButton3;
    TSpeedButton* SpeedButton4;
    TComboBox* ComboBox1;
    TLabel* Label3;

    void SpeedButton1Click(TObject* Sender);
    void SpeedButton2Click(TObject* Sender);
    void SpeedButton3Click(TObject* Sender);
    void SpeedButton4Click(TObject* Sender);
    void FormCreate(TObject* Sender);
    void ComboBox1Change(TObject* Sender);
    void FormShown(TObject* Sender);
    void FormDropFiles(TObject* Sender, const std::vector<AnsiString>& Files);

    // A file named at start or dropped on the window opens exactly as if it had
    // been chosen in the open dialog. Several files, a folder or what is no local
    // file are refused with a box, and nothing changes.
    void OpenGivenFiles(const std::vector<AnsiString>& files);

    explicit TForm1(TApplication* Owner);
};

extern TForm1* Form1;
// The spaces per brace level, and the extra spaces of the one line after a
// keyword line without a brace. Always set together.
extern int32_t IndentUnit;
extern int32_t BodyIndent;
