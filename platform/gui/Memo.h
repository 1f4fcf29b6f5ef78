#pragma once
// The editor pane: a plain text field over Scintilla's Qt widget, whose document
// is bytes. Text gives and takes the system code page's bytes exactly; CR, LF and
// CR LF all show as line breaks and stay as they were; Enter inserts CR LF; Tab
// and Shift+Tab move the focus and insert nothing.
#include "AnsiString.h"
#include "ControlBase.h"
#include "Property.h"

#include <Qsci/qsciscintillabase.h>
#include <functional>
#include <string_view>

class QMenu;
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

class TMemo : public QsciScintillaBase {
public:
    explicit TMemo(QWidget* parent = nullptr);

    // The whole text, byte for byte as set or as edited. Setting it starts a new
    // document: the undo history is empty and the caret at the start.
    AnsiString GetText() const;
    void SetText(const AnsiString& text);
    Property<TMemo, AnsiString, &TMemo::GetText, &TMemo::SetText> Text {this};

    TMemoLines* const Lines = &lines_;
    // After every change of the text: each Text assignment and each edit.
    TNotifyEvent OnChange;
    void SetFocus() { setFocus(Qt::OtherFocusReason); }

    // The line (from 1) of the first character the system code page cannot hold,
    // which Text would give as '?'; 0 when every character can be written.
    long FirstUnwritableLine() const;

    // Replaces the text by bytes made piece by piece, without a whole copy of
    // them beside the document: produce appends the pieces and may write over
    // bytes already appended. Only where the system code page is UTF-8 (there
    // the document is the text); size is the text's size, for the document's
    // one allocation. Whatever produce or the pane raises, the pane keeps its
    // text. Like setting Text, it starts a new document.
    using Append = std::function<void(std::string_view)>;
    using Overwrite = std::function<void(size_t at, std::string_view)>;
    using Producer = std::function<void(const Append&, const Overwrite&)>;
    void SetDocument(size_t size, const Producer& produce);

    // The document's own bytes, valid until the next change.
    std::string_view Document() const;

    // Form description settings.
    // The initial text, in the form's Unicode; it takes the system code page now.
    void setPlainText(const QString& text);
    void setFont(const QFont& font);
    void setFontHeight(int height);
    void setFontColor(const QColor& color);
    // false keeps the selection highlighted without the focus (always so here).
    void setHideSelection(bool hide);
    void setWordWrap(bool wrap);

    // The pane's right-click menu; each entry acts as its key does. The caller
    // owns it.
    QMenu* CreateContextMenu(QWidget* parent);

protected:
    // Every edit comes by an event (keys, input method, drops, the menu's actions
    // are told by the menu): OnChange follows once it is handled.
    bool event(QEvent* event) override;
    // The widget's own menu is wired to a signal Qt 6 no longer has, and is English.
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // What an input method asks about the caret, from the caret's line alone: the
    // widget's own answer counts characters from further back, at a cost that
    // grows with the caret's position.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    bool focusNextPrevChild(bool next) override;
    // Copy and paste inside the pane keep every byte; other programs get the text.
    QMimeData* toMimeData(const QByteArray& text, bool rectangular) const override;
    QByteArray fromMimeData(const QMimeData* source, bool& rectangular) const override;
    // A dropped file is the window's to open, not text to insert.
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void ApplyStyle();
    void TellChange();
    void CopySelection(bool cut);
    void Paste();
    void LoadDocument(std::string_view bytes);
    void LoadDocument(size_t size, const Producer& produce);
    // Under GBK the stored U+F700 + byte stands for a byte of the file: shown as
    // the hex blob Scintilla draws for an undecodable byte. (Under UTF-8 it is a
    // character of the text and shown as one.)
    void ShowEscapesAsBytes();

    QFont font_;
    QColor color_;
    bool changePending_ = false; // an edit is under way, to be told when it is done
    TMemoLines lines_ {this};
};
