#pragma once
// The label, the editor pane and the combo box. Their texts are 8-bit strings in
// the system code page.
#include "AnsiString.h"
#include "ControlBase.h"
#include "Memo.h"
#include "Property.h"

#include <QComboBox>
#include <QLabel>

class TLabel : public TFontControl<QLabel> {
public:
    explicit TLabel(QWidget* parent = nullptr);

    AnsiString GetCaption() const;
    // Sizes the label to the new text, growing to the right.
    void SetCaption(const AnsiString& caption);
    Property<TLabel, AnsiString, &TLabel::GetCaption, &TLabel::SetCaption> Caption {this};
};

// An editable text field with a drop-down list. OnChange fires once for every
// change the user makes (typing, deleting, pasting, picking another entry) and on
// none the program makes: not for Text assignments, not when the field loses the
// focus or takes Return (where Qt would "activate" an entry matching the text).
class TComboBox : public TFontControl<QComboBox> {
public:
    explicit TComboBox(QWidget* parent = nullptr);

    AnsiString GetText() const;
    void SetText(const AnsiString& text);
    Property<TComboBox, AnsiString, &TComboBox::GetText, &TComboBox::SetText> Text {this};

    TNotifyEvent OnChange;

    // Form description: the height of every list entry in pixels.
    void setItemHeight(int height);

protected:
    // The field's focus and keys come through the box (its focus proxy); events
    // sent to the field itself pass the filter.
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Picked();
    void Edited();
    template <class Deliver>
    void Committing(Deliver deliver);

    int itemHeight_ = 0;
    // What the field showed after the last change, the user's or the program's.
    QString shownText_;
    int shownIndex_ = -1;
    bool committing_ = false; // inside the field's focus-out or Return
};
