// The file dialogs' window, driven as a user drives it: a folder listed in the
// system code page, names picked or typed, folders entered, filters chosen.
#include "CodePage.h"
#include "FileChooser.h"
#include "PaneCodec.h"
#include "TempDir.h"

#include <QComboBox>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTranslator>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

const std::vector<FileChooser::Filter> kOpenFilters = {
    {"*.cpp", "*.cpp"}, {"*.c", "*.c"}, {"*.hpp", "*.hpp"}, {"*.h", "*.h"}, {"*.*", "*.*"}};

class FileChooserTest : public ::testing::Test {
protected:
    void TearDown() override { SetSystemCodePage(CodePage::Utf8); }

    // A dialog over `folder` (of temp), shown and settled.
    std::unique_ptr<FileChooser> Show(const std::string& folder, bool forSaving = false, const std::string& start = {}) {
        auto dialog = std::make_unique<FileChooser>(nullptr, forSaving, forSaving ? std::vector<FileChooser::Filter> {}
                                                                                  : kOpenFilters,
                                                    temp.Path(folder), start);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }
    static void Type(FileChooser& dialog, const QString& text) {
        dialog.NameField()->setText(text);
        QTest::keyClick(dialog.NameField(), Qt::Key_Return);
    }
    static void DoubleClick(FileChooser& dialog, const QString& shown) {
        auto* list = dialog.findChild<QListWidget*>("listView");
        const QList<QListWidgetItem*> found = list->findItems(shown, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << shown.toStdString();
        const QPoint at = list->visualItemRect(found[0]).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    static void PickFilter(FileChooser& dialog, int index) {
        dialog.findChild<QComboBox*>("fileTypeCombo")->setCurrentIndex(index);
    }

    TempDir temp;
};

TEST(NameMatches, PatternsOfAFilterList) {
    struct Case {
        const char* patterns;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.c", "a.c", true},         {"*.c", "a.cpp", false},     {"*.c", "A.C", true},
        {"*.c", ".c", true},          {"*.c", "a.c.bak", false},   {"*.*", "Makefile", true},
        {"*.h;*.hpp", "x.hpp", true}, {"*.h; *.hpp", "x.hpp", true}, {"*.h;*.hpp", "x.c", false},
        {"a?c", "abc", true},         {"a?c", "ac", false},        {"*x*y", "axxby", true},
        {"*.c", "程序.c", true},      {"程序.*", "程序.h", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameMatches(QString::fromUtf8(c.patterns), QString::fromUtf8(c.name)), c.matches)
            << c.patterns << " " << c.name;
}

// Every name is listed as the code page shows it, whatever its bytes; the
// filter picks the files, folders are always there, hidden names never.
TEST_F(FileChooserTest, ListsEveryNameInTheCodePage) {
    struct Case {
        CodePage page;
        int filter;
        QStringList listed;
    };
    const std::string gbk = "\xB3\xCC\xD0\xF2.c"; // 程序.c in GBK
    temp.Write("src/" + gbk, "");
    temp.Write("src/b.C", "");
    temp.Write("src/a.cpp", "");
    temp.Write("src/\xFF\xFE.h", ""); // no code page decodes it
    temp.Write("src/Makefile", "");
    temp.Write("src/.hidden.c", "");
    temp.Write("src/sub/x.c", "");
    temp.Write("src/\xD7\xD3/y.c", ""); // 子 in GBK, a folder
    const QString odd = DecodePane("\xFF\xFE.h", CodePage::Gbk);
    const Case cases[] = {
        {CodePage::Gbk, 0, {"sub/", "子/", "a.cpp"}},
        {CodePage::Gbk, 1, {"sub/", "子/", "b.C", "程序.c"}},
        {CodePage::Gbk, 3, {"sub/", "子/", odd}},
        {CodePage::Gbk, 4, {"sub/", "子/", "a.cpp", "b.C", "Makefile", "程序.c", odd}},
        {CodePage::Utf8, 1, {"sub/", DecodePane("\xD7\xD3", CodePage::Utf8) + "/", "b.C",
                             DecodePane(gbk, CodePage::Utf8)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        SetSystemCodePage(c.page);
        auto dialog = Show("src");
        PickFilter(*dialog, c.filter);
        QStringList listed = dialog->Listed();
        EXPECT_EQ(listed.mid(0, 2).join('|').toStdString(), c.listed.mid(0, 2).join('|').toStdString());
        listed.sort(Qt::CaseInsensitive);
        QStringList expected = c.listed;
        expected.sort(Qt::CaseInsensitive);
        EXPECT_EQ(listed, expected);
    }
}

// What confirming gives: the bytes of the entry picked, or of what was typed in the
// code page, relative to the folder shown; a folder typed or double-clicked is
// entered instead.
TEST_F(FileChooserTest, ConfirmsTheBytesOfTheName) {
    struct Case {
        CodePage page;
        std::vector<std::string> steps; // "type:TEXT" or "click:SHOWN"
        std::optional<std::string> chosen; // under temp; nothing: still open
        std::string folder;               // the folder shown at the end, under temp
    };
    const std::string gbk = "\xB3\xCC\xD0\xF2.c";
    temp.Write("src/" + gbk, "");
    temp.Write("src/\xFF\xFE.c", "");
    temp.Write("src/sub/x.c", "");
    temp.Write("other/y.c", "");
    const std::string odd = DecodePane("\xFF\xFE.c", CodePage::Gbk).toStdString();
    const Case cases[] = {
        {CodePage::Gbk, {"click:程序.c"}, "src/" + gbk, "src"},
        {CodePage::Gbk, {"type:程序.c"}, "src/" + gbk, "src"},
        {CodePage::Gbk, {"click:" + odd}, "src/\xFF\xFE.c", "src"},
        {CodePage::Utf8, {"click:" + DecodePane(gbk, CodePage::Utf8).toStdString()}, "src/" + gbk, "src"},
        {CodePage::Gbk, {"type:new.c"}, "src/new.c", "src"},                    // need not exist
        {CodePage::Gbk, {"type:新.c"}, "src/\xD0\xC2.c", "src"},                 // a new name in GBK
        {CodePage::Utf8, {"type:新.c"}, "src/新.c", "src"},
        {CodePage::Gbk, {"type:sub"}, std::nullopt, "src/sub"},                 // a folder is entered
        {CodePage::Gbk, {"click:sub/", "click:x.c"}, "src/sub/x.c", "src/sub"},
        {CodePage::Gbk, {"type:sub", "type:../../other/y.c"}, "other/y.c", "src/sub"},
        {CodePage::Gbk, {"type:" + temp.Path("other")}, std::nullopt, "other"},
        {CodePage::Gbk, {"type:./sub/./x.c"}, "src/sub/x.c", "src"},
        {CodePage::Gbk, {"type:"}, std::nullopt, "src"},                        // nothing typed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps.back());
        SetSystemCodePage(c.page);
        auto dialog = Show("src");
        PickFilter(*dialog, 1); // *.c
        for (const std::string& step : c.steps) {
            const QString text = QString::fromStdString(step.substr(step.find(':') + 1));
            if (step.rfind("type:", 0) == 0) Type(*dialog, text);
            else DoubleClick(*dialog, text);
        }
        EXPECT_EQ(dialog->result() == QDialog::Accepted, c.chosen.has_value());
        if (c.chosen) EXPECT_EQ(dialog->Chosen(), temp.Path(*c.chosen));
        else EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->Folder(), temp.Path(c.folder));
    }
}

// The dialog starts in the folder of the last name with that name in the field;
// the save dialog has no filter list; the parent button goes up.
TEST_F(FileChooserTest, StartsFromTheLastName) {
    SetSystemCodePage(CodePage::Gbk);
    const std::string gbk = "\xB3\xCC\xD0\xF2.c";
    temp.Write("src/" + gbk, "");
    auto open = Show("", false, temp.Path("src/" + gbk));
    EXPECT_EQ(open->Folder(), temp.Path("src"));
    EXPECT_EQ(open->NameField()->text(), QString::fromUtf8("程序.c"));
    EXPECT_EQ(open->SelectedFilter(), "*.cpp");
    EXPECT_EQ(open->windowTitle(), "Open");
    QTest::keyClick(open->NameField(), Qt::Key_Return);
    EXPECT_EQ(open->Chosen(), temp.Path("src/" + gbk));

    auto save = Show("src", true, temp.Path("gone/copy.c")); // its folder is gone: the folder given
    EXPECT_EQ(save->Folder(), temp.Path("src"));
    EXPECT_EQ(save->NameField()->text(), "copy.c");
    EXPECT_TRUE(save->FilterNames().isEmpty());
    EXPECT_EQ(save->windowTitle(), "Save As");
    EXPECT_EQ(save->Listed(), QStringList {QString::fromUtf8("程序.c")});
    Type(*save, "..");
    EXPECT_EQ(save->Folder(), temp.Root());
    EXPECT_EQ(save->Listed(), QStringList {"src/"});
}

// Its wording is Qt's own file dialog's, so Qt's Chinese translation serves it.
TEST_F(FileChooserTest, SpeaksChineseWithQtsTranslation) {
    QTranslator chinese;
    if (!chinese.load("qtbase_zh_CN", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        GTEST_SKIP() << "Qt's Chinese translation is not installed";
    QCoreApplication::installTranslator(&chinese);
    auto open = Show("");
    auto save = Show("", true);
    QCoreApplication::removeTranslator(&chinese);
    EXPECT_EQ(open->windowTitle().toStdString(), "打开");
    EXPECT_EQ(save->windowTitle().toStdString(), "另存为");
    QStringList buttons;
    for (const FileChooser* dialog : {open.get(), save.get()})
        for (const QPushButton* button : dialog->findChildren<QPushButton*>()) buttons << button->text();
    EXPECT_TRUE(buttons.join(' ').contains(QString::fromUtf8("打开"))) << buttons.join(' ').toStdString();
    EXPECT_TRUE(buttons.join(' ').contains(QString::fromUtf8("保存"))) << buttons.join(' ').toStdString();
    EXPECT_TRUE(buttons.join(' ').contains(QString::fromUtf8("取消"))) << buttons.join(' ').toStdString();
}

} // namespace
