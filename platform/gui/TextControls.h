#pragma once
// The label, the editor pane and the combo box. Their texts are 8-bit strings in
// the system code page, shown and read back through the pane codec.
#include "AnsiString.h"
#include "ControlBase.h"
#include "Property.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>

class TLabel : public TFontControl<QLabel> {
public:
    explicit TLabel(QWidget* parent = nullptr);

    AnsiString GetCaption() const;
    // Sizes the label to the new text, growing to the right.
    void SetCaption(const AnsiString& caption);
    Property<TLabel, AnsiString, &TLabel::GetCaption, &TLabel::SetCaption> Caption {this};
};

class TMemo;

// The pane's lines: what is written out is the pane's whole text, unchanged.
class TMemoLines {
public:
    explicit TMemoLines(const TMemo* memo) : memo_(memo) {}
    // Creates or empties the file and writes the text; raises EFCreateError or EWriteError.
    void SaveToFile(const AnsiString& path) const;

private:
    const TMemo* memo_;
};

class TMemo : public TFontControl<QPlainTextEdit> {
public:
    explicit TMemo(QWidget* parent = nullptr);

    // The whole text, byte for byte as set or as edited; lines end in CR LF.
    AnsiString GetText() const;
    void SetText(const AnsiString& text);
    Property<TMemo, AnsiString, &TMemo::GetText, &TMemo::SetText> Text {this};

    TMemoLines* const Lines = &lines_;
    void SetFocus() { setFocus(Qt::OtherFocusReason); }

    // Form description: false keeps the selection highlighted without the focus.
    void setHideSelection(bool hide);

private:
    TMemoLines lines_ {this};
};

// An editable text field with a drop-down list. OnChange fires on every change
// the user makes (typing, deleting, pasting, picking an entry) and on none the
// program makes.
class TComboBox : public TFontControl<QComboBox> {
public:
    explicit TComboBox(QWidget* parent = nullptr);

    AnsiString GetText() const;
    void SetText(const AnsiString& text);
    Property<TComboBox, AnsiString, &TComboBox::GetText, &TComboBox::SetText> Text {this};

    TNotifyEvent OnChange;

    // Form description: the height of every list entry in pixels.
    void setItemHeight(int height);

private:
    int itemHeight_ = 0;
};
