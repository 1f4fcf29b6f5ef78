// The editor pane over Scintilla: every byte string back exactly in both code
// pages, the keys of a plain text field, input methods, the clipboard.
#include "CodePage.h"
#include "Memo.h"
#include "PaneDocument.h"
#include "RandomBytes.h"
#include "TempDir.h"
#include "WindowFixture.h"

#include <QAccessible>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QInputMethodEvent>
#include <QImage>
#include <QMimeData>
#include <QScreen>
#include <random>

namespace {

// Random bytes biased towards what breaks codecs: line ends, NUL, GBK lead and
// trail bytes, UTF-8 leads followed by continuation bytes, the escape range.
std::string RandomBytes(std::mt19937& rng, size_t maxLength) {
    static const std::vector<std::string> pieces = {
        "\r", "\n", "\r\n", "\n\r", std::string(1, '\0'), "\xC2\xA0", "\xE2\x80\xA8", "\xEF\x9C\x80", "\xEF\x9F\xBF",
        "\xB3\xCC", "\x81", "\xFE\xFE", "\xFF", "\x80", "\xED\xA0\x80", "\xF0\x9F\x98\x80", "\xC2", "\xE7\xFF\xA8",
        "\xC3\xFF\x80", "\xE4\xBD\xA0", "\t", " ", "a",
    };
    return ::RandomBytes(rng, maxLength, pieces, 0);
}

class MemoBytes : public ::testing::TestWithParam<CodePage> {
protected:
    void SetUp() override { SetSystemCodePage(GetParam()); }
    void TearDown() override { SetSystemCodePage(CodePage::Utf8); }
    TMemo memo;
};

TEST_P(MemoBytes, EveryBytePairComesBack) {
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) {
            const std::string bytes = {char(a), char(b)};
            memo.Text = bytes;
            ASSERT_EQ(AnsiString(memo.Text), bytes) << a << " " << b;
        }
}

TEST_P(MemoBytes, RandomByteStringsComeBack) {
    std::mt19937 rng(916);
    for (int i = 0; i < 3000; ++i) {
        const std::string bytes = RandomBytes(rng, 60);
        memo.Text = bytes;
        ASSERT_EQ(AnsiString(memo.Text), bytes) << ::testing::PrintToString(bytes);
    }
}

TEST_P(MemoBytes, TextCases) {
    for (const std::string bytes : {"", "\r\n", "int main()\r\n{\r\n    return 0;\r\n}\r\n", "no line end", "two\r\n\r\n",
                                    "lone\rCR and lone\nLF\n\r", "\t tabs \t\r\n", "\xB3\xCC\xD0\xF2 GBK bytes\r\n",
                                    "\xE7\xA8\x8B\xE5\xBA\x8F UTF-8\r\n"}) {
        memo.Text = bytes;
        EXPECT_EQ(AnsiString(memo.Text), bytes);
    }
}

// What is written is the text, byte for byte; undo starts empty after a load.
TEST_P(MemoBytes, SaveWritesTheTextAndLoadingForgetsUndo) {
    TempDir dir;
    memo.Text = std::string("a\xFF\r\n\xB3\xCC\rb\0c", 10);
    memo.Lines->SaveToFile(dir.Path("out"));
    EXPECT_EQ(dir.Read("out"), std::string("a\xFF\r\n\xB3\xCC\rb\0c", 10));
    EXPECT_EQ(memo.SendScintilla(QsciScintillaBase::SCI_CANUNDO), 0);
}

INSTANTIATE_TEST_SUITE_P(BothCodePages, MemoBytes, ::testing::Values(CodePage::Utf8, CodePage::Gbk),
                         [](const auto& info) { return info.param == CodePage::Gbk ? "Gbk" : "Utf8"; });

// Scintilla's Qt port draws a non-UTF-8 document as Latin-1, so the document
// under GBK holds the characters' UTF-8; bytes that do not decode stay bytes,
// those of 80..BF as U+F700 + byte (EF 9E xx), which nothing can join.
TEST(MemoDocument, GbkShowsAsItsCharacters) {
    struct Case {
        std::string text, document;
    };
    const Case cases[] = {
        {"\xB3\xCC\xD0\xF2", "程序"},
        {"a\r\nb\rc\nd", "a\r\nb\rc\nd"},
        {"\xFF\x81", "\xFF\xEF\x9E\x81"},       // no GBK: kept as they are
        {"\xFF\x80", "\xFF€"},                   // 0x80 alone is the euro sign of code page 936
        {"\x80\x81\x80", "€\xE4\xBA\x90"},     // as a trail it is part of a pair
        {"\xB3", "\xEF\x9E\xB3"},               // a lead byte at the end
        {"\xC3\xFF\x81", "\xC3\xFF\xEF\x9E\x81"}, // a lead, then bytes that are no trail
        {"\xC3\xFF\x80", "\xC3\xFF€"},
        {"\xE7\xFF\xA8", "\xE7\xFF\xEF\x9E\xA8"},
        {"\xC3\xFF\xC3\xFF", "\xC3\xFF\xC3\xFF"},
        {std::string("\0", 1), std::string("\0", 1)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DocumentOfText(c.text, CodePage::Gbk), c.document) << ::testing::PrintToString(c.text);
        EXPECT_EQ(TextOfDocument(c.document, CodePage::Gbk), c.text);
    }
    // A character typed that GBK lacks becomes '?'.
    EXPECT_EQ(TextOfDocument("a😀é", CodePage::Gbk), "a?\xA8\xA6");
    EXPECT_EQ(DocumentOfText("\xB3\xCC", CodePage::Utf8), "\xB3\xCC");
}

// Byte triples that start with a UTF-8 lead: the only place where bytes kept
// as they are could join into a character.
TEST(MemoDocument, KeptBytesNeverJoinIntoACharacter) {
    for (int a = 0xC2; a <= 0xF4; ++a)
        for (int b = 0; b < 256; ++b)
            for (int c : {0x41, 0x80, 0x9F, 0xA0, 0xBF, 0xC2, 0xFF}) {
                const std::string text = {char(a), char(b), char(c)};
                ASSERT_EQ(TextOfDocument(DocumentOfText(text, CodePage::Gbk), CodePage::Gbk), text) << a << " " << b;
            }
}

class MemoKeys : public ::testing::Test {
protected:
    void SetUp() override {
        memo.resize(300, 200);
        memo.show();
        memo.activateWindow();
        memo.setFocus();
        ASSERT_TRUE(WaitFor([&] { return memo.hasFocus(); }));
    }
    void TearDown() override { SetSystemCodePage(CodePage::Utf8); }
    void Caret(long position) { memo.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, position); }
    TMemo memo;
};

TEST_F(MemoKeys, EnterInsertsCrLf) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    for (const Case c : {Case {Qt::Key_Return, {}}, Case {Qt::Key_Enter, Qt::KeypadModifier},
                         Case {Qt::Key_Return, Qt::ShiftModifier}}) {
        memo.Text = "ab\nc";
        Caret(1);
        QTest::keyClick(&memo, c.key, c.modifiers);
        EXPECT_EQ(AnsiString(memo.Text), "a\r\nb\nc"); // the loaded LF stays
    }
}

TEST_F(MemoKeys, EditingKeysOfAPlainTextField) {
    struct Case {
        const char* before;
        long caret;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* after;
    };
    const Case cases[] = {
        {"abc", 1, Qt::Key_Backspace, {}, "bc"},
        {"abc", 1, Qt::Key_Delete, {}, "ac"},
        {"ab cd", 5, Qt::Key_Backspace, Qt::ControlModifier, "ab "},
        {"abc", 3, Qt::Key_X, {}, "abcx"},
        {"abc", 0, Qt::Key_D, Qt::ControlModifier, "abc"},           // no line duplication
        {"abc", 0, Qt::Key_U, Qt::ControlModifier, "abc"},           // no case change
        {"abc", 0, Qt::Key_L, Qt::ControlModifier, "abc"},           // no line cut
        {"a\r\nb", 0, Qt::Key_T, Qt::ControlModifier, "a\r\nb"},     // no line swap
        {"abc", 1, Qt::Key_Tab, {}, "abc"},                          // Tab moves the focus
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before + std::string(" key ") + std::to_string(c.key));
        memo.setFocus();
        memo.Text = c.before;
        Caret(c.caret);
        QTest::keyClick(&memo, c.key, c.modifiers);
        EXPECT_EQ(AnsiString(memo.Text), c.after);
    }
    // Every change is told once: a load, a typed key, a deletion.
    int changes = 0;
    memo.OnChange = [&](TObject*) { ++changes; };
    memo.Text = "ab";
    Caret(2);
    QTest::keyClick(&memo, Qt::Key_C);
    QTest::keyClick(&memo, Qt::Key_Backspace);
    EXPECT_EQ(changes, 3);
    memo.OnChange = nullptr;
    // Undo and redo of a typed key.
    memo.setFocus();
    memo.Text = "ab";
    Caret(2);
    QTest::keyClick(&memo, Qt::Key_C);
    QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(AnsiString(memo.Text), "ab");
    QTest::keyClick(&memo, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(AnsiString(memo.Text), "abc");
    QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier); // nothing before the load
    EXPECT_EQ(AnsiString(memo.Text), "ab");
}

// Bytes that do not decode stay the bytes they were when an edit brings them
// together; deleting one deletes one byte. (Under UTF-8 the document is the
// text, so bytes that now form a character are shown as that character.)
TEST_F(MemoKeys, BytesAnEditBringsTogetherStayBytes) {
    struct Case {
        CodePage page;
        std::string before;
        long caret; // in the document
        Qt::Key key;
        std::string after;
    };
    const Case cases[] = {
        {CodePage::Gbk, "\xC2 \xA0\r\n", 1, Qt::Key_Delete, "\xC2\xA0\r\n"}, // not U+00A0
        {CodePage::Gbk, "\xE4 \x81\x81", 1, Qt::Key_Delete, "\xE4\x81\x81"},
        {CodePage::Gbk, "\xF0 \x90\r\x80", 1, Qt::Key_Delete, "\xF0\x90\r\x80"},
        {CodePage::Gbk, "a\xFF\x81", 5, Qt::Key_Backspace, "a\xFF"},
        {CodePage::Utf8, "\xE4 \x80\x80", 1, Qt::Key_Delete, "\xE4\x80\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.before));
        SetSystemCodePage(c.page);
        memo.setFocus();
        memo.Text = c.before;
        Caret(c.caret);
        QTest::keyClick(&memo, c.key);
        EXPECT_EQ(AnsiString(memo.Text), c.after);
        EXPECT_EQ(memo.FirstUnwritableLine(), 0);
        // A stored byte is drawn as the blob of an undecodable byte, on every load.
        char shown[8] = {};
        memo.SendScintilla(QsciScintillaBase::SCI_GETREPRESENTATION, "\xEF\x9E\x81", shown);
        EXPECT_STREQ(shown, c.page == CodePage::Gbk ? "x81" : "");
    }
}

// Chinese from an input method reaches the text as code page bytes.
TEST_F(MemoKeys, InputMethodCommitIsCodePageBytes) {
    struct Case {
        CodePage page;
        std::string bytes;
    };
    for (const Case& c : {Case {CodePage::Gbk, "x\xB3\xCC\xD0\xF2y"}, Case {CodePage::Utf8, "x程序y"}}) {
        SetSystemCodePage(c.page);
        memo.Text = "xy";
        Caret(1);
        QInputMethodEvent preedit(QString::fromUtf8("cheng"), {});
        QApplication::sendEvent(&memo, &preedit);
        QInputMethodEvent commit;
        commit.setCommitString(QString::fromUtf8("程序"));
        QApplication::sendEvent(&memo, &commit);
        EXPECT_EQ(AnsiString(memo.Text), c.bytes);
    }
}

// Copy and paste inside the pane keep bytes that do not decode; other programs
// get the characters.
TEST_F(MemoKeys, CopyAndPasteKeepEveryByte) {
    for (CodePage page : {CodePage::Utf8, CodePage::Gbk}) {
        SetSystemCodePage(page);
        const std::string bytes = page == CodePage::Gbk ? "\xB3\xCC\xFF\r\x80\n" : "\xE7\xA8\x8B\xFF\r\x80\n";
        memo.Text = bytes;
        QTest::keyClick(&memo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&memo, Qt::Key_C, Qt::ControlModifier);
        EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QString::fromUtf8("程")));
        QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(&memo, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(AnsiString(memo.Text), bytes + bytes);
    }
    // Text from another program comes in with the pane's line end.
    // A CR LF (or a lone CR) from there comes back once, not doubled.
    for (const char* clip : {"p\nq", "p\r\nq", "p\rq"}) {
        QGuiApplication::clipboard()->setText(clip);
        memo.Text = "";
        QTest::keyClick(&memo, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(AnsiString(memo.Text), "p\r\nq") << testing::PrintToString(std::string(clip));
    }
}

// The right-click menu: Chinese entries, each doing what its key does, bytes
// kept; entries that cannot act are disabled. Driven through the menu as shown.
TEST_F(MemoKeys, ContextMenuEntriesActAsTheirKeys) {
    struct Case {
        const char* entry;
        std::string before;
        long anchor, caret;  // the selection before the entry is chosen
        const char* clip;    // the clipboard's text before; nullptr: leave it
        bool enabled;
        std::string after;
        const char* clipAfter; // nullptr: not looked at
    };
    // "x" was typed before each case, so that undo has something to undo.
    const Case cases[] = {
        {"撤销", "ab", 0, 0, nullptr, true, "ab", nullptr},
        {"重做", "ab", 0, 0, nullptr, false, "xab", nullptr},
        {"剪切", "a\xB3\xCC\xFF\r\x80" "b", 2, 10, nullptr, true, "xab", "\xB3\xCC\xFF\r\x80"},
        {"剪切", "ab", 1, 1, nullptr, false, "xab", nullptr},
        {"复制", "abc", 1, 3, nullptr, true, "xabc", "ab"},
        {"复制", "abc", 2, 2, nullptr, false, "xabc", nullptr},
        {"粘贴", "ab", 3, 3, "p\nq", true, "xabp\r\nq", nullptr},
        {"粘贴", "ab", 1, 2, "z", true, "xzb", nullptr},
        {"删除", "abc", 1, 3, nullptr, true, "xc", nullptr},
        {"删除", "abc", 1, 1, nullptr, false, "xabc", nullptr},
        {"全选", "ab\r\ncd", 0, 0, nullptr, true, "xab\r\ncd", nullptr},
    };
    SetSystemCodePage(CodePage::Gbk);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " on " + ::testing::PrintToString(c.before));
        memo.Text = c.before;
        Caret(0);
        QTest::keyClick(&memo, Qt::Key_X);
        if (c.clip) QGuiApplication::clipboard()->setText(QString::fromUtf8(c.clip));
        memo.SendScintilla(QsciScintillaBase::SCI_SETSEL, c.anchor, c.caret);
        int changes = 0;
        memo.OnChange = [&](TObject*) { ++changes; };
        // What a right click in the text sends.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), memo.viewport()->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(memo.viewport(), &event);
        QMenu* menu = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }, 3000));
        QStringList entries;
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) {
                entries << a->text();
                if (a->text() == QString::fromUtf8(c.entry)) chosen = a;
            }
        EXPECT_EQ(entries.join(' ').toStdString(), "撤销 重做 剪切 复制 粘贴 删除 全选");
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(chosen->isEnabled(), c.enabled);
        if (chosen->isEnabled()) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        } else {
            menu->close();
        }
        ASSERT_TRUE(WaitFor([&] { return !QApplication::activePopupWidget(); }, 3000));
        memo.OnChange = nullptr;
        EXPECT_EQ(AnsiString(memo.Text), c.after);
        const bool edits = c.enabled && std::string(c.entry) != "复制" && std::string(c.entry) != "全选";
        EXPECT_EQ(changes, edits ? 1 : 0);
        if (std::string(c.entry) == "全选") {
            EXPECT_EQ(memo.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART), 0);
            EXPECT_EQ(memo.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND), long(AnsiString(memo.Text).size()));
        }
        if (c.clipAfter) {
            // Pasted back, the bytes come back as they were.
            memo.Text = "";
            QTest::keyClick(&memo, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(AnsiString(memo.Text), c.clipAfter);
        }
    }
}

// Every kind of edit is told once, after it is done, whatever the caret's place.
TEST_F(MemoKeys, EachEditIsToldOnceAfterItIsDone) {
    struct Case {
        const char* name;
        std::function<void(TMemo&)> edit;
        std::string after;
    };
    const Case cases[] = {
        {"typed key", [](TMemo& m) { QTest::keyClick(&m, Qt::Key_Q); }, "abcq"},
        {"backspace", [](TMemo& m) { QTest::keyClick(&m, Qt::Key_Backspace); }, "ab"},
        {"enter", [](TMemo& m) { QTest::keyClick(&m, Qt::Key_Return); }, "abc\r\n"},
        {"paste", [](TMemo& m) {
             QGuiApplication::clipboard()->setText("zz");
             QTest::keyClick(&m, Qt::Key_V, Qt::ControlModifier);
         }, "abczz"},
        {"cut all", [](TMemo& m) {
             QTest::keyClick(&m, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(&m, Qt::Key_X, Qt::ControlModifier);
         }, ""},
        {"input method", [](TMemo& m) {
             QInputMethodEvent commit;
             commit.setCommitString(QString::fromUtf8("程"));
             QApplication::sendEvent(&m, &commit);
         }, "abc程"},
        {"a move only", [](TMemo& m) { QTest::keyClick(&m, Qt::Key_Home); }, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memo.Text = "abc";
        Caret(3);
        std::vector<std::string> seen;
        memo.OnChange = [&](TObject*) { seen.push_back(AnsiString(memo.Text)); };
        c.edit(memo);
        memo.OnChange = nullptr;
        const bool moves = std::string(c.name) == "a move only";
        EXPECT_EQ(seen, moves ? std::vector<std::string> {} : std::vector<std::string> {c.after});
        EXPECT_EQ(AnsiString(memo.Text), c.after);
    }
}

// An input method is told about the caret's line only, in characters.
TEST_F(MemoKeys, InputMethodSeesTheCaretsLine) {
    struct Case {
        std::string text;
        long anchor, caret;
        int cursor, anchorAt;
        const char* surrounding;
        const char* selection;
    };
    const Case cases[] = {
        {"ab\r\n程序x\r\nz", 10, 10, 2, 2, "程序x", ""},
        {"ab\r\n程序x\r\nz", 4, 11, 3, 0, "程序x", "程序x"},
        {"ab\r\n程序x\r\nz", 1, 10, 2, 2, "程序x", ""}, // the anchor on another line
        {"", 0, 0, 0, 0, "", ""},
    };
    // Asked as Qt asks it.
    auto ask = [&](Qt::InputMethodQuery query) {
        QInputMethodQueryEvent event(query);
        QApplication::sendEvent(&memo, &event);
        return event.value(query);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " " + std::to_string(c.anchor) + " " + std::to_string(c.caret));
        memo.Text = c.text;
        memo.SendScintilla(QsciScintillaBase::SCI_SETSEL, c.anchor, c.caret);
        EXPECT_EQ(ask(Qt::ImCursorPosition).toInt(), c.cursor);
        EXPECT_EQ(ask(Qt::ImAnchorPosition).toInt(), c.anchorAt);
        EXPECT_EQ(ask(Qt::ImSurroundingText).toString().toStdString(), c.surrounding);
        EXPECT_EQ(ask(Qt::ImCurrentSelection).toString().toStdString(), c.selection);
    }
}

// Assistive technology sees an editable text under the pane's name.
TEST_F(MemoKeys, AccessibleAsAnEditableText) {
    memo.setAccessibleName(QString::fromUtf8("程序代码"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&memo);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::EditableText);
    EXPECT_TRUE(accessible->state().editable);
    EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), "程序代码");
}

// What is on screen after an edit is what a fresh paint of the whole pane gives:
// Scintilla repaints only the lines an edit touches, so whatever one line draws
// outside its own band (the hex blobs of undecodable bytes did, a pixel above)
// is left behind, or wiped, by the repaint of its neighbour.
TEST(MemoDrawing, AnEditLeavesNothingOfTheOldPicture) {
    struct Case {
        CodePage page;
        int fontHeight;
        const char* text;
        long caret;
        Qt::Key key;
    };
    const Case cases[] = {
        {CodePage::Utf8, -16, "int a;\r\nx\xFF\xFE" "b\r\n", 9, Qt::Key_Backspace}, // the blobs move left
        {CodePage::Utf8, -16, "int a;\r\n\xE4 \x80\x80 c\r\n", 0, Qt::Key_Delete},    // the line above changes
        {CodePage::Utf8, -16, "int a;\r\n\xFFz\r\n", 8, Qt::Key_Backspace},           // the lines join
        {CodePage::Gbk, -16, "int a;\r\nx\x81\xFF" "b\r\n", 9, Qt::Key_Backspace},
        {CodePage::Gbk, -16, "\xB3\xCC\r\n\x81 c\r\n", 0, Qt::Key_Delete},
        {CodePage::Gbk, -16, "int a;\r\n\xC2 \xA0\x81 c\r\n", 0, Qt::Key_Delete},            // stored escapes
        {CodePage::Utf8, -12, "int a;\r\nx\xFF\xFE" "b\r\n", 9, Qt::Key_Backspace},
        {CodePage::Utf8, -19, "int a;\r\nx\xFF\xFE" "b\r\n", 9, Qt::Key_Backspace},
        {CodePage::Utf8, -24, "int a;\r\n\xE4 \x80\x80 c\r\n", 0, Qt::Key_Delete},
    };
    auto settle = [] {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            QTest::qWait(10);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.text)) + " font " + std::to_string(c.fontHeight));
        SetSystemCodePage(c.page);
        TMemo memo;
        memo.setFont(QFont("Courier")); // as the form gives it
        memo.setFontHeight(c.fontHeight);
        memo.SendScintilla(QsciScintillaBase::SCI_SETCARETPERIOD, 0L); // the caret does not blink between pictures
        memo.resize(300, 160);
        memo.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
        memo.Text = c.text;
        memo.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, c.caret);
        settle();
        QTest::keyClick(&memo, c.key);
        settle();
        const QImage shown = memo.screen()->grabWindow(memo.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage fresh = memo.grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), fresh.size());
        int differing = 0, firstRow = -1;
        for (int y = 0; y < fresh.height(); ++y)
            for (int x = 0; x < fresh.width(); ++x)
                if (shown.pixel(x, y) != fresh.pixel(x, y)) {
                    ++differing;
                    if (firstRow < 0) firstRow = y;
                }
        EXPECT_EQ(differing, 0) << "first at row " << firstRow;
    }
    SetSystemCodePage(CodePage::Utf8);
}

} // namespace
