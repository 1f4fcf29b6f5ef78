#include "TextControls.h"

#include "PaneCodec.h"
#include "StringList.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QStyledItemDelegate>

// ---- TLabel ----

TLabel::TLabel(QWidget* parent) : TFontControl<QLabel>(parent) {}

AnsiString TLabel::GetCaption() const { return EncodePane(text()); }

void TLabel::SetCaption(const AnsiString& caption) {
    setText(DecodePane(caption));
    resize(sizeHint()); // top-left stays where it is
}

// ---- TMemo ----

void TMemoLines::SaveToFile(const AnsiString& path) const { WriteWholeFile(path, memo_->GetText()); }

TMemo::TMemo(QWidget* parent) : TFontControl<QPlainTextEdit>(parent) {}

AnsiString TMemo::GetText() const { return EncodePane(toPlainText()); }

void TMemo::SetText(const AnsiString& text) { setPlainText(DecodePane(text)); }

void TMemo::setHideSelection(bool hide) {
    if (hide) return;
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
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
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { CallEvent(OnChange, this); });
    connect(this, &QComboBox::textActivated, this, [this] { CallEvent(OnChange, this); });
}

AnsiString TComboBox::GetText() const { return EncodePane(currentText()); }

void TComboBox::SetText(const AnsiString& text) { setEditText(DecodePane(text)); }

void TComboBox::setItemHeight(int height) {
    itemHeight_ = height;
    view()->setItemDelegate(new FixedHeightDelegate(height, this));
}
