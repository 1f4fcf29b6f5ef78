#pragma once
// The file dialogs and the plain message dialog. A file dialog is a component of
// its form (a hidden child widget that holds its settings) and shows our own
// file dialog (FileChooser.h) when executed.
#include "AnsiString.h"
#include "Property.h"

#include <QString>
#include <QWidget>

class TFileDialog : public QWidget {
public:
    // The full path of the file last confirmed (bytes as the file system has them);
    // the name field starts with it.
    AnsiString GetFileName() const { return fileName_; }
    void SetFileName(const AnsiString& name) { fileName_ = name; }
    Property<TFileDialog, AnsiString, &TFileDialog::GetFileName, &TFileDialog::SetFileName> FileName {this};

    // Shows the modal dialog. True when the user confirmed a name: FileName holds
    // it and its folder is now the process's current directory. False when
    // cancelled: FileName is left as it was.
    bool Execute();
    // What confirming this name in the dialog does: FileName becomes its full path
    // and its folder the current directory.
    void Confirm(const AnsiString& name);

    // Form description: "description|pattern|description|pattern...", the first selected.
    void setFilter(const QString& filter) { filter_ = filter; }

    // The dialog shown by the running Execute, for tests that drive it.
    static QWidget* Showing();

protected:
    TFileDialog(QWidget* parent, bool forSaving);

private:
    bool forSaving_;
    QString filter_;
    AnsiString fileName_;
};

class TOpenDialog : public TFileDialog {
public:
    explicit TOpenDialog(QWidget* parent = nullptr) : TFileDialog(parent, false) {}
};

class TSaveDialog : public TFileDialog {
public:
    explicit TSaveDialog(QWidget* parent = nullptr) : TFileDialog(parent, true) {}
};

// A modal box centred on the screen: the text, the application title as caption,
// one OK button, no icon.
void ShowMessage(const QString& text);
