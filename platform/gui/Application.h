#pragma once
// The application object and the form: start-up, the main window, the message
// loop with its exception box, and message boxes.
#include "AnsiString.h"
#include "ControlBase.h"
#include "Exceptions.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <new>
#include <optional>
#include <vector>

class QApplication;
class TApplication;

class TForm : public TFontControl<QWidget> {
public:
    explicit TForm(TApplication* Owner);
    ~TForm() override;

    // Closes the window; closing the main window terminates the application.
    void Close() { close(); }

    // Run once, after the description has been applied, before the first show.
    TNotifyEvent OnCreate;
    // Run once from the message loop, right after the window was first shown.
    TNotifyEvent OnShown;
    // Files dropped on the window, in bytes as the file system has them. An item
    // that is no local file (a web address) comes as an empty name.
    using TDropFilesEvent = std::function<void(TObject* Sender, const std::vector<AnsiString>& Files)>;
    TDropFilesEvent OnDropFiles;

    // Form description settings.
    // The form's own font colour reaches no control: each has a font of its own.
    void setFontColor(const QColor& color) {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, color);
        setPalette(p);
    }
    // Placed centred on the desktop when first shown.
    void setDesktopCenter(bool center) { desktopCenter_ = center; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void PlaceOnFirstShow();

    bool desktopCenter_ = false;
    bool placed_ = false;
    bool shown_ = false;
};

class TApplication {
public:
    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // The start-up step: makes the Qt application unless one exists already, and
    // keeps the program's arguments for ParamCount and ParamStr (Qt sees none).
    void Initialize();
    void Initialize(int argc, char** argv);

    // Stores the new form in reference before its constructor runs (and resets it
    // when the constructor fails), runs its OnCreate, and makes the first form
    // created the main window.
    template <class T>
    void CreateForm(T*& reference);

    // Shows the main window and runs the message loop until it is closed.
    void Run();
    void Terminate();

    // A box with the text, the caption, one OK button, no icon.
    void MessageBox(const QString& text, const QString& caption);
    // A question with the warning icon and the buttons 是 and 否 (the default,
    // and what Escape or the close box give); true for 是.
    bool Confirm(const QString& text, const QString& caption);
    // The stop box: the message ("." added when it ends in a byte above '.'),
    // the application title as caption, one OK button.
    void ShowException(const Exception* E);
    // The stop box for memory that ran out: says so in the program's language,
    // where the library's message would say "std::bad_alloc".
    void ShowOutOfMemory();

    // The program file's name without folder, cut at its first ".", every
    // character after the first in lower case.
    QString Title() const;
    TForm* MainForm() const { return mainForm_; }

    static QString TitleOf(const QString& programPath);

    const std::vector<AnsiString>& Arguments() const { return arguments_; }

private:
    friend class TForm;
    void Register(TForm* form);
    void Unregister(TForm* form);
    void EnsureQt();

    struct Owned {
        TForm* form;
        std::function<void()> forget; // clears the variable CreateForm filled
    };
    std::vector<AnsiString> arguments_;
    std::unique_ptr<QApplication> ownQt_;
    QPointer<TForm> mainForm_;
    std::vector<Owned> forms_;
};

extern TApplication* const Application;

// The program's command line, read before anything is shown: "--help" and
// "--version" print to standard output, any other option is a usage error on
// standard error; "--" ends the options. Gives the exit status when the program
// is to end here, nothing when the window is to start.
std::optional<int> CommandLine(int argc, char** argv);

// The files the program was started with (its arguments without the options and
// a first "--"): ParamStr(1) is the first; ParamStr of an index out of range is
// empty.
int ParamCount();
AnsiString ParamStr(int index);

template <class T>
void TApplication::CreateForm(T*& reference) {
    EnsureQt();
    void* memory = ::operator new(sizeof(T));
    reference = static_cast<T*>(memory);
    try {
        new (memory) T(this);
    } catch (...) {
        reference = nullptr;
        ::operator delete(memory);
        throw;
    }
    for (Owned& owned : forms_)
        if (owned.form == reference) owned.forget = [&reference] { reference = nullptr; };
    if (!mainForm_) mainForm_ = reference;
    CallEvent(reference->OnCreate, reference);
}
