#include "TextControls.h"

#include "PaneCodec.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

// ---- TLabel ----

TLabel::TLabel(QWidget* parent) : TFontControl<QLabel>(parent) {}

AnsiString TLabel::GetCaption() const { return EncodePane(text()); }

void TLabel::SetCaption(const AnsiString& caption) {
    setText(DecodePane(caption));
    resize(sizeHint()); // top-left stays where it is
}

// ---- TComboBox ----

namespace {

class FixedHeightDelegate : public QStyledItemDelegate {
public:
    FixedHeightDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
    }

private:
    int height_;
};

} // namespace

TComboBox::TComboBox(QWidget* parent) : TFontControl<QComboBox>(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert); // Return must not add the typed text to the list
    setCompleter(nullptr);                // the program never changes what the user typed
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { Edited(); });
    connect(this, &QComboBox::textActivated, this, [this] { Picked(); });
    lineEdit()->installEventFilter(this);
}

void TComboBox::Edited() {
    shownText_ = currentText();
    shownIndex_ = currentIndex();
    CallEvent(OnChange, this);
}

void TComboBox::Picked() {
    // Qt also activates the entry that matches the text when the field loses the
    // focus or takes Return: no change of the user's, so no event.
    if (committing_) {
        shownText_ = currentText();
        shownIndex_ = currentIndex();
        return;
    }
    if (currentText() == shownText_ && currentIndex() == shownIndex_) return; // the same entry again
    Edited();
}

namespace {

bool IsCommit(const QEvent* event) {
    if (event->type() == QEvent::FocusOut) return true;
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

template <class Deliver>
void TComboBox::Committing(Deliver deliver) {
    const bool outer = !committing_;
    committing_ = true;
    deliver();
    if (outer) committing_ = false;
}

void TComboBox::focusOutEvent(QFocusEvent* event) {
    Committing([&] { QComboBox::focusOutEvent(event); });
}

void TComboBox::keyPressEvent(QKeyEvent* event) {
    if (IsCommit(event)) Committing([&] { QComboBox::keyPressEvent(event); });
    else QComboBox::keyPressEvent(event);
}

bool TComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched != lineEdit() || !IsCommit(event) || committing_) return QComboBox::eventFilter(watched, event);
    Committing([&] {
        if (!QComboBox::eventFilter(watched, event)) watched->event(event);
    });
    return true; // delivered here, inside the guard
}

AnsiString TComboBox::GetText() const { return EncodePane(currentText()); }

void TComboBox::SetText(const AnsiString& text) {
    setEditText(DecodePane(text));
    shownText_ = currentText();
    shownIndex_ = currentIndex();
}

void TComboBox::setItemHeight(int height) {
    itemHeight_ = height;
    view()->setItemDelegate(new FixedHeightDelegate(height, this));
}
