#include "Memo.h"

#include "CodePage.h"
#include "PaneCodec.h"
#include "PaneDocument.h"
#include "StringList.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QDropEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <cstdio>

namespace {

using Sci = QsciScintillaBase;

// The Qt port answers every reported insertion and deletion by turning its text
// into a QString and counting the characters from the document's start to it,
// for accessibility: a second per key at the end of 100 MB. Only the notice
// before a change is asked for (an insertion also carries the "performed by"
// bits, so any mask with those lets it through); the change is told once the
// event that made it has been handled.
constexpr long kModEvents = long(Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE);

// Bytes of the pane for a paste back into a pane; text/plain for everyone else.
const char* const kPaneBytesMime = "application/x-quolmar-pane-bytes";

// The keys of a plain text field. Scintilla's own map (line duplication, case
// changes, zoom, ...) is cleared first; any other key types its text or nothing.
struct KeyBinding {
    int key;
    int modifiers;
    unsigned command;
};
constexpr int kShift = Sci::SCMOD_SHIFT, kCtrl = Sci::SCMOD_CTRL;
const KeyBinding kKeys[] = {
    {Sci::SCK_DOWN, 0, Sci::SCI_LINEDOWN},
    {Sci::SCK_DOWN, kShift, Sci::SCI_LINEDOWNEXTEND},
    {Sci::SCK_DOWN, kCtrl, Sci::SCI_LINESCROLLDOWN},
    {Sci::SCK_UP, 0, Sci::SCI_LINEUP},
    {Sci::SCK_UP, kShift, Sci::SCI_LINEUPEXTEND},
    {Sci::SCK_UP, kCtrl, Sci::SCI_LINESCROLLUP},
    {Sci::SCK_LEFT, 0, Sci::SCI_CHARLEFT},
    {Sci::SCK_LEFT, kShift, Sci::SCI_CHARLEFTEXTEND},
    {Sci::SCK_LEFT, kCtrl, Sci::SCI_WORDLEFT},
    {Sci::SCK_LEFT, kCtrl | kShift, Sci::SCI_WORDLEFTEXTEND},
    {Sci::SCK_RIGHT, 0, Sci::SCI_CHARRIGHT},
    {Sci::SCK_RIGHT, kShift, Sci::SCI_CHARRIGHTEXTEND},
    {Sci::SCK_RIGHT, kCtrl, Sci::SCI_WORDRIGHT},
    {Sci::SCK_RIGHT, kCtrl | kShift, Sci::SCI_WORDRIGHTEXTEND},
    {Sci::SCK_HOME, 0, Sci::SCI_HOME},
    {Sci::SCK_HOME, kShift, Sci::SCI_HOMEEXTEND},
    {Sci::SCK_HOME, kCtrl, Sci::SCI_DOCUMENTSTART},
    {Sci::SCK_HOME, kCtrl | kShift, Sci::SCI_DOCUMENTSTARTEXTEND},
    {Sci::SCK_END, 0, Sci::SCI_LINEEND},
    {Sci::SCK_END, kShift, Sci::SCI_LINEENDEXTEND},
    {Sci::SCK_END, kCtrl, Sci::SCI_DOCUMENTEND},
    {Sci::SCK_END, kCtrl | kShift, Sci::SCI_DOCUMENTENDEXTEND},
    {Sci::SCK_PRIOR, 0, Sci::SCI_PAGEUP},
    {Sci::SCK_PRIOR, kShift, Sci::SCI_PAGEUPEXTEND},
    {Sci::SCK_NEXT, 0, Sci::SCI_PAGEDOWN},
    {Sci::SCK_NEXT, kShift, Sci::SCI_PAGEDOWNEXTEND},
    {Sci::SCK_DELETE, 0, Sci::SCI_CLEAR},
    {Sci::SCK_DELETE, kShift, Sci::SCI_CUT},
    {Sci::SCK_DELETE, kCtrl, Sci::SCI_DELWORDRIGHT},
    {Sci::SCK_INSERT, kCtrl, Sci::SCI_COPY},
    {Sci::SCK_BACK, 0, Sci::SCI_DELETEBACK},
    {Sci::SCK_BACK, kShift, Sci::SCI_DELETEBACK},
    {Sci::SCK_BACK, kCtrl, Sci::SCI_DELWORDLEFT},
    {Sci::SCK_RETURN, 0, Sci::SCI_NEWLINE},
    {Sci::SCK_RETURN, kShift, Sci::SCI_NEWLINE},
    {Sci::SCK_ESCAPE, 0, Sci::SCI_CANCEL},
    {'A', kCtrl, Sci::SCI_SELECTALL},
    {'C', kCtrl, Sci::SCI_COPY},
    {'X', kCtrl, Sci::SCI_CUT},
    {'Z', kCtrl, Sci::SCI_UNDO},
    {'Y', kCtrl, Sci::SCI_REDO},
    {'Z', kCtrl | kShift, Sci::SCI_REDO},
};

// What the pane copies: its bytes, for a paste back into a pane, and their text
// for everyone else, made only when asked for (a 50 MB copy would otherwise
// build a 100 MB string that is most often never read).
class PaneMimeData : public QMimeData {
public:
    explicit PaneMimeData(QByteArray bytes) : bytes_(std::move(bytes)) {}
    QStringList formats() const override { return {"text/plain", kPaneBytesMime}; }
    bool hasFormat(const QString& mimeType) const override { return formats().contains(mimeType); }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
        if (mimeType == kPaneBytesMime) return bytes_;
        if (mimeType != "text/plain") return {};
        if (type.id() == QMetaType::QByteArray) return bytes_; // the document is UTF-8
        return QString::fromUtf8(bytes_);
    }

private:
    QByteArray bytes_;
};

// Whether the map binds the key with these modifiers.
bool Mapped(int qtKey, Qt::KeyboardModifiers qtModifiers) {
    int modifiers = (qtModifiers & Qt::ShiftModifier ? kShift : 0) | (qtModifiers & Qt::ControlModifier ? kCtrl : 0) |
                    (qtModifiers & Qt::AltModifier ? Sci::SCMOD_ALT : 0);
    int key = 0;
    switch (qtKey) {
    case Qt::Key_Down: key = Sci::SCK_DOWN; break;
    case Qt::Key_Up: key = Sci::SCK_UP; break;
    case Qt::Key_Left: key = Sci::SCK_LEFT; break;
    case Qt::Key_Right: key = Sci::SCK_RIGHT; break;
    case Qt::Key_Home: key = Sci::SCK_HOME; break;
    case Qt::Key_End: key = Sci::SCK_END; break;
    case Qt::Key_PageUp: key = Sci::SCK_PRIOR; break;
    case Qt::Key_PageDown: key = Sci::SCK_NEXT; break;
    case Qt::Key_Delete: key = Sci::SCK_DELETE; break;
    case Qt::Key_Insert: key = Sci::SCK_INSERT; break;
    case Qt::Key_Backspace: key = Sci::SCK_BACK; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: key = Sci::SCK_RETURN; break;
    case Qt::Key_Escape: key = Sci::SCK_ESCAPE; break;
    default: key = qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z ? 'A' + (qtKey - Qt::Key_A) : 0;
    }
    for (const KeyBinding& k : kKeys)
        if (k.key == key && k.modifiers == modifiers) return true;
    return false;
}

// Text from elsewhere as document bytes, with the pane's line end.
QByteArray WithPaneLineEnds(const QByteArray& bytes) {
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 16);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// The pane as assistive technology sees it: an editable text with its name. The
// widget's own accessible object counts the characters from the document's start
// to the caret after every key and caret move (a second per key at the end of
// 100 MB), whether or not anything listens; this one is put in its place.
class PaneAccessible : public QAccessibleWidget {
public:
    explicit PaneAccessible(QWidget* pane) : QAccessibleWidget(pane, QAccessible::EditableText) {}
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }
};

QAccessibleInterface* PaneAccessibleFactory(const QString&, QObject* object) {
    if (auto* pane = dynamic_cast<TMemo*>(object)) return new PaneAccessible(pane);
    return nullptr;
}

} // namespace

void TMemoLines::SaveToFile(const AnsiString& path) const {
    if (SystemCodePage() == CodePage::Utf8) WriteWholeFile(path, memo_->Document()); // no copy
    else WriteWholeFile(path, memo_->GetText());
}

TMemo::TMemo(QWidget* parent) : QsciScintillaBase(parent) {
    // Installed after the widget's own factory (its first construction installs
    // it), so asked first.
    static const bool accessibleInstalled = (QAccessible::installFactory(PaneAccessibleFactory), true);
    (void)accessibleInstalled;
    SendScintilla(SCI_CLEARALLCMDKEYS);
    for (const KeyBinding& k : kKeys) SendScintilla(SCI_ASSIGNCMDKEY, k.key + (k.modifiers << 16), long(k.command));
    // A plain text field: no margins, no lexer, no wrapping, no stray styling.
    for (unsigned long margin = 0; margin < 5; ++margin) SendScintilla(SCI_SETMARGINWIDTHN, margin, 0L);
    SendScintilla(SCI_SETWRAPMODE, long(SC_WRAP_NONE));
    SendScintilla(SCI_HIDESELECTION, 0L);
    SendScintilla(SCI_SETMULTIPLESELECTION, 0L);
    // The horizontal range follows the longest line shown, not a fixed 2000 px.
    SendScintilla(SCI_SETSCROLLWIDTH, 1L);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1L);
    // Pastes are converted where they come from elsewhere (fromMimeData), never
    // when they come from the pane itself.
    SendScintilla(SCI_SETPASTECONVERTENDINGS, 0L);
    font_ = QWidget::font();
    color_ = palette().color(QPalette::Text);
    ApplyStyle();
    LoadDocument({});
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this, [this](int, int type, const char*, int, int, int, int, int, int, int) {
        if (type & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE)) changePending_ = true;
    });
}

void TMemo::LoadDocument(std::string_view bytes) {
    LoadDocument(bytes.size(), [bytes](const Append& append, const Overwrite&) { append(bytes); });
}

void TMemo::LoadDocument(size_t size, const Producer& produce) {
    // A fresh document of the text's size and room for typing: no growth copies
    // while loading, nor at the first key (growing copies the whole text, a
    // quarter of a second at 50 MB); no per-byte styles (the pane is never
    // coloured), and no undo history of the load.
    constexpr size_t kTypingRoom = size_t(1) << 16;
    const long options = SC_DOCUMENTOPTION_STYLES_NONE | (size >= (size_t(1) << 31) ? SC_DOCUMENTOPTION_TEXT_LARGE : 0);
    const long document = SendScintilla(SCI_CREATEDOCUMENT, static_cast<unsigned long>(size + kTypingRoom), options);
    if (!document) throw std::bad_alloc();
    // The old document stays until the new one holds all of the text.
    void* const old = SendScintillaPtrResult(SCI_GETDOCPOINTER);
    SendScintilla(SCI_ADDREFDOCUMENT, 0, old);
    SendScintilla(SCI_SETDOCPOINTER, 0, reinterpret_cast<void*>(document));
    SendScintilla(SCI_RELEASEDOCUMENT, 0, reinterpret_cast<void*>(document)); // the view holds it now
    SendScintilla(SCI_SETCODEPAGE, long(SC_CP_UTF8)); // (which resets the representations)
    if (SystemCodePage() == CodePage::Gbk) ShowEscapesAsBytes();
    SendScintilla(SCI_SETEOLMODE, long(SC_EOL_CRLF));
    SendScintilla(SCI_SETUNDOCOLLECTION, 0L);
    SendScintilla(SCI_SETMODEVENTMASK, kModEvents);
    SendScintilla(SCI_SETSTATUS, long(SC_STATUS_OK));
    auto keepOld = [&] {
        SendScintilla(SCI_SETSTATUS, long(SC_STATUS_OK));
        SendScintilla(SCI_SETDOCPOINTER, 0, old); // the pane keeps its text
        SendScintilla(SCI_RELEASEDOCUMENT, 0, old);
        changePending_ = false;
    };
    size_t appended = 0;
    const Append append = [&](std::string_view piece) {
        if (piece.empty()) return;
        SendScintilla(SCI_APPENDTEXT, static_cast<uintptr_t>(piece.size()), piece.data());
        appended += piece.size();
        if (SendScintilla(SCI_GETSTATUS) != SC_STATUS_OK) throw std::bad_alloc();
    };
    const Overwrite overwrite = [&](size_t at, std::string_view piece) {
        SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(at), long(at + piece.size()));
        SendScintilla(SCI_REPLACETARGET, static_cast<uintptr_t>(piece.size()), piece.data());
        appended = appended - std::min(appended - at, piece.size()) + piece.size();
    };
    try {
        produce(append, overwrite);
    } catch (...) {
        keepOld();
        throw;
    }
    changePending_ = false; // told once, by the caller
    if (SendScintilla(SCI_GETSTATUS) != SC_STATUS_OK || SendScintilla(SCI_GETLENGTH) != long(appended)) {
        keepOld();
        throw std::bad_alloc();
    }
    SendScintilla(SCI_RELEASEDOCUMENT, 0, old);
    SendScintilla(SCI_SETUNDOCOLLECTION, 1L);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETSAVEPOINT);
    SendScintilla(SCI_GOTOPOS, 0L);
}

void TMemo::SetDocument(size_t size, const Producer& produce) {
    LoadDocument(size, produce);
    CallEvent(OnChange, this);
}

std::string_view TMemo::Document() const {
    const long length = SendScintilla(SCI_GETLENGTH);
    if (length <= 0) return {};
    const auto* bytes = static_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
    return {bytes, static_cast<size_t>(length)};
}

long TMemo::FirstUnwritableLine() const {
    const std::optional<size_t> at = FirstUnwritable(Document(), SystemCodePage());
    return at ? SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(*at)) + 1 : 0;
}

AnsiString TMemo::GetText() const { return TextOfDocument(Document(), SystemCodePage()); }

void TMemo::SetText(const AnsiString& text) {
    const CodePage page = SystemCodePage();
    if (page == CodePage::Utf8) {
        LoadDocument(text);
    } else {
        LoadDocument(DocumentOfText(text, page));
    }
    CallEvent(OnChange, this);
}

bool TMemo::event(QEvent* event) {
    const bool handled = QsciScintillaBase::event(event);
    TellChange();
    return handled;
}

void TMemo::TellChange() {
    if (!changePending_) return;
    changePending_ = false;
    CallEvent(OnChange, this);
}

void TMemo::setPlainText(const QString& text) { SetText(EncodePane(text)); }

void TMemo::setFont(const QFont& font) {
    QFont merged = font.resolve(font_);
    font_ = merged;
    QWidget::setFont(merged);
    ApplyStyle();
}

void TMemo::setFontHeight(int height) {
    QFont font = font_;
    font.setPixelSize(height < 0 ? -height : height);
    setFont(font);
}

void TMemo::setFontColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Text, color);
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
    color_ = color;
    ApplyStyle();
}

void TMemo::setHideSelection(bool hide) { SendScintilla(SCI_HIDESELECTION, hide ? 1L : 0L); }

void TMemo::setWordWrap(bool wrap) { SendScintilla(SCI_SETWRAPMODE, long(wrap ? SC_WRAP_WORD : SC_WRAP_NONE)); }

void TMemo::ShowEscapesAsBytes() {
    for (unsigned byte = 0; byte < 256; ++byte) {
        std::string escape;
        EncodeUtf8(escape, char32_t(kPaneEscapeBase + byte));
        char hex[4];
        std::snprintf(hex, sizeof hex, "x%02X", byte);
        SendScintilla(SCI_SETREPRESENTATION, escape.c_str(), hex);
    }
}

void TMemo::ApplyStyle() {
    // Scintilla sizes fonts in points; the description gives pixels.
    const double pixels = font_.pixelSize() > 0 ? font_.pixelSize() : font_.pointSizeF() * logicalDpiY() / 72.0;
    const double points = pixels * 72.0 / logicalDpiY();
    const QPalette p = palette();
    SendScintilla(SCI_STYLESETFONT, STYLE_DEFAULT, font_.family().toUtf8().constData());
    SendScintilla(SCI_STYLESETSIZEFRACTIONAL, STYLE_DEFAULT, long(points * 100 + 0.5));
    SendScintilla(SCI_STYLESETBOLD, STYLE_DEFAULT, long(font_.bold()));
    SendScintilla(SCI_STYLESETITALIC, STYLE_DEFAULT, long(font_.italic()));
    SendScintilla(SCI_STYLESETFORE, STYLE_DEFAULT, color_);
    SendScintilla(SCI_STYLESETBACK, STYLE_DEFAULT, p.color(QPalette::Base));
    SendScintilla(SCI_STYLECLEARALL);
    // Undecodable bytes show as blobs drawn in the control-character style. At
    // the text's own size the blob reaches a pixel above its line, which a
    // repaint of that line alone leaves behind (or wipes) on the line above
    // after a delete; a smaller font keeps the blob inside its line.
    SendScintilla(SCI_STYLESETSIZEFRACTIONAL, STYLE_CONTROLCHAR, long(points * 85 + 0.5));
    SendScintilla(SCI_SETSELFORE, 1, p.color(QPalette::Active, QPalette::HighlightedText));
    SendScintilla(SCI_SETSELBACK, 1, p.color(QPalette::Active, QPalette::Highlight));
    SendScintilla(SCI_SETCARETFORE, color_);
}

void TMemo::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        // The pane takes no tab characters: Tab moves on, Shift+Tab back.
        const bool back = key == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) QWidget::focusNextPrevChild(!back);
        event->accept();
        return;
    }
    // Scintilla's own copy gathers the selection a byte at a time; the document
    // holds it in one piece.
    const bool copyKey = (key == Qt::Key_C && event->modifiers() == Qt::ControlModifier) ||
                         (key == Qt::Key_Insert && event->modifiers() == Qt::ControlModifier);
    const bool cutKey = (key == Qt::Key_X && event->modifiers() == Qt::ControlModifier) ||
                        (key == Qt::Key_Delete && event->modifiers() == Qt::ShiftModifier);
    if ((copyKey || cutKey) && !SendScintilla(SCI_SELECTIONISRECTANGLE)) {
        CopySelection(cutKey);
        event->accept();
        return;
    }
    // Scintilla's own paste turns every line end into the pane's; a paste of
    // what was copied from the pane must come back byte for byte.
    if ((key == Qt::Key_V && event->modifiers() == Qt::ControlModifier) ||
        (key == Qt::Key_Insert && event->modifiers() == Qt::ShiftModifier)) {
        Paste();
        event->accept();
        return;
    }
    // With Ctrl or Alt only the keys of the map act; the rest type nothing and go
    // on to the window (Alt+F4, shortcuts).
    const Qt::KeyboardModifiers modifiers = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (modifiers && !Mapped(key, event->modifiers())) return event->ignore();
    QsciScintillaBase::keyPressEvent(event);
}

QMenu* TMemo::CreateContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    const bool selection = SendScintilla(SCI_GETSELECTIONSTART) < SendScintilla(SCI_GETSELECTIONEND);
    const bool editable = !SendScintilla(SCI_GETREADONLY);
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    auto add = [&](const char* text, bool enabled, auto act) {
        QAction* action = menu->addAction(QString::fromUtf8(text));
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, [this, act] {
            act();
            TellChange();
        });
    };
    // The same paths as the keys: copy, cut and paste keep every byte.
    add("撤销", editable && SendScintilla(SCI_CANUNDO), [this] { SendScintilla(SCI_UNDO); });
    add("重做", editable && SendScintilla(SCI_CANREDO), [this] { SendScintilla(SCI_REDO); });
    menu->addSeparator();
    add("剪切", editable && selection, [this] { CopySelection(true); });
    add("复制", selection, [this] { CopySelection(false); });
    add("粘贴", editable && clip && canInsertFromMimeData(clip), [this] { Paste(); });
    add("删除", editable && selection, [this] { SendScintilla(SCI_CLEAR); });
    menu->addSeparator();
    add("全选", SendScintilla(SCI_GETLENGTH) > 0, [this] { SendScintilla(SCI_SELECTALL); });
    return menu;
}

void TMemo::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = CreateContextMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

QVariant TMemo::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
    case Qt::ImSurroundingText:
    case Qt::ImCurrentSelection:
    case Qt::ImTextBeforeCursor:
    case Qt::ImTextAfterCursor: break;
    default: return QsciScintillaBase::inputMethodQuery(query);
    }
    const long caret = SendScintilla(SCI_GETCURRENTPOS), anchor = SendScintilla(SCI_GETANCHOR);
    const long line = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret));
    const long start = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long end = SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    const auto* bytes = static_cast<const char*>(
        reinterpret_cast<void*>(SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), end - start)));
    const QByteArray text = QByteArray::fromRawData(bytes, end - start); // the document is UTF-8
    auto characters = [&](long from, long to) { return int(QString::fromUtf8(text.mid(from - start, to - from)).size()); };
    const bool anchorOnLine = anchor >= start && anchor <= end;
    switch (query) {
    case Qt::ImCursorPosition: return characters(start, caret);
    case Qt::ImAnchorPosition: return characters(start, anchorOnLine ? anchor : caret);
    case Qt::ImSurroundingText: return QString::fromUtf8(text);
    case Qt::ImCurrentSelection:
        return anchorOnLine ? QString::fromUtf8(text.mid(std::min(anchor, caret) - start, std::abs(anchor - caret)))
                            : QString();
    case Qt::ImTextBeforeCursor: return QString::fromUtf8(text.left(caret - start));
    default: return QString::fromUtf8(text.mid(caret - start));
    }
}

bool TMemo::focusNextPrevChild(bool next) { return QWidget::focusNextPrevChild(next); }

void TMemo::CopySelection(bool cut) {
    const long start = SendScintilla(SCI_GETSELECTIONSTART), end = SendScintilla(SCI_GETSELECTIONEND);
    if (start >= end) return;
    const auto* bytes = static_cast<const char*>(
        reinterpret_cast<void*>(SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), end - start)));
    QGuiApplication::clipboard()->setMimeData(new PaneMimeData(QByteArray(bytes, end - start)));
    if (cut) SendScintilla(SCI_REPLACESEL, "");
}

void TMemo::Paste() {
    const QMimeData* source = QGuiApplication::clipboard()->mimeData();
    if (!source || !canInsertFromMimeData(source)) return;
    bool rectangular = false;
    const QByteArray bytes = fromMimeData(source, rectangular);
    SendScintilla(SCI_BEGINUNDOACTION);
    SendScintilla(SCI_REPLACESEL, ""); // the selection goes
    SendScintilla(SCI_ADDTEXT, static_cast<uintptr_t>(bytes.size()), bytes.constData());
    SendScintilla(SCI_ENDUNDOACTION);
    SendScintilla(SCI_SCROLLCARET);
}

QMimeData* TMemo::toMimeData(const QByteArray& text, bool rectangular) const {
    if (rectangular) {
        QMimeData* data = QsciScintillaBase::toMimeData(text, rectangular);
        data->setData(kPaneBytesMime, text);
        return data;
    }
    return new PaneMimeData(text);
}

QByteArray TMemo::fromMimeData(const QMimeData* source, bool& rectangular) const {
    if (source->hasFormat(kPaneBytesMime)) {
        rectangular = false;
        return source->data(kPaneBytesMime); // exactly what was copied
    }
    return WithPaneLineEnds(QsciScintillaBase::fromMimeData(source, rectangular));
}

bool TMemo::canInsertFromMimeData(const QMimeData* source) const {
    return !source->hasUrls() && QsciScintillaBase::canInsertFromMimeData(source);
}

void TMemo::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) return event->ignore(); // on to the window
    QsciScintillaBase::dragEnterEvent(event);
}

void TMemo::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls()) return event->ignore();
    QsciScintillaBase::dragMoveEvent(event);
}

void TMemo::dropEvent(QDropEvent* event) {
    if (event->mimeData()->hasUrls()) return event->ignore();
    QsciScintillaBase::dropEvent(event);
}
