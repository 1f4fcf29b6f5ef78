// The four file commands and the width selector, through the real dialogs and
// boxes, with the files checked byte for byte on disk.
#include "BusyCursor.h"
#include "ReferenceFormat.h"
#include "MemoryLimit.h"
#include "TempDir.h"
#include "WindowFixture.h"
#include "sys/File.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QDir>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QUrl>
#include <QLineEdit>
#include <cerrno>
#include <filesystem>
#include <random>
#include <regex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string kMessy = "int main()\n  {\nif (x)\n\t\treturn 1;\n   for(;;)  \n{\nx++;\n}\n  }\n";

// The text after the three stamp lines that carry a time.
std::string Body(const std::string& paneText) {
    size_t at = 0;
    for (int i = 0; i < 3 && at != std::string::npos; ++i) at = paneText.find("\r\n", at) + 2;
    return paneText.substr(at);
}

std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    if (fs::is_directory(dir))
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class CommandsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        startDir_ = fs::current_path();
        fs::create_directories(temp.Path("start"));
        fs::current_path(temp.Path("start"));
        source = temp.Write("src/messy.c", kMessy);
        Show();
    }
    void TearDown() override {
        fs::current_path(startDir_);
        EXPECT_EQ(driver.unexpectedDialogs, 0);
        WindowTest::TearDown();
    }

    void Click(TSpeedButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    void Open(const std::optional<std::string>& name) {
        driver.Answer(name);
        Click(Form1->SpeedButton1);
    }
    std::string Pane() const { return Form1->Memo1->Text; }
    static std::string Formatted(const std::string& path, int width) {
        return Body(ReferenceFormatFile(path, {width, width}));
    }
    // Picks entry `index` of the selector's list with the mouse.
    void Pick(int index) {
        TComboBox* box = Form1->ComboBox1;
        box->showPopup();
        QAbstractItemView* view = box->view();
        ASSERT_TRUE(WaitFor([&] { return view->isVisible(); }));
        const QRect item = view->visualRect(view->model()->index(index, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
        ASSERT_TRUE(WaitFor([&] { return !view->isVisible(); }));
    }
    // Replaces the selector's text as one paste.
    void Paste(const QString& text) {
        QLineEdit* edit = Form1->ComboBox1->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    }

    TempDir temp;
    std::string source;
    ModalDriver driver;

private:
    fs::path startDir_;
};

// ---- open ----

TEST_F(CommandsTest, CancelBeforeAnyFileChangesNothing) {
    const std::string help = Pane();
    Open(std::nullopt);
    EXPECT_EQ(AnsiString(Form1->Label2->Caption), "......");
    EXPECT_EQ(Pane(), help);
    EXPECT_TRUE(Form1->OpenDialog1->GetFileName().empty());
    EXPECT_TRUE(driver.boxes.empty());
    // The other commands then say that no file is open; save-as shows no dialog.
    Click(Form1->SpeedButton2);
    Click(Form1->SpeedButton3);
    EXPECT_EQ(driver.BoxTexts(), (std::vector<std::string> {"程序文件没打开！", "程序文件没打开！"}));
    EXPECT_EQ(driver.dialogs.size(), 1u);
    EXPECT_TRUE(fs::is_directory(temp.Path("start/backup"))); // made before the check
    for (const SeenBox& b : driver.boxes) {
        EXPECT_EQ(b.title, "系统信息");
        EXPECT_EQ(b.icon, QMessageBox::NoIcon);
    }
}

TEST_F(CommandsTest, OpenShowsThePathAndTheFormattedFile) {
    Open(source);
    ASSERT_EQ(driver.dialogs.size(), 1u);
    const SeenDialog& d = driver.dialogs[0];
    EXPECT_FALSE(d.forSaving);
    EXPECT_EQ(d.filters, (QStringList {"*.cpp", "*.c", "*.hpp", "*.h", "*.*"}));
    EXPECT_EQ(d.selectedFilter, "*.cpp");
    EXPECT_EQ(d.nameField, "");
    EXPECT_EQ(d.directory, temp.Path("start"));

    EXPECT_EQ(AnsiString(Form1->Label2->Caption), source);
    EXPECT_EQ(Form1->OpenDialog1->GetFileName(), source);
    EXPECT_EQ(Body(Pane()), Formatted(source, 4));
    EXPECT_EQ(Pane().substr(0, 25), std::string("//Quolmar  程序设计：Varnesh").substr(0, 25));
    EXPECT_NE(Body(Pane()).find("\r\n    if (x)\r\n        return 1;\r\n"), std::string::npos);
    EXPECT_EQ(fs::current_path(), temp.Path("src")); // the chosen file's folder
    EXPECT_TRUE(driver.boxes.empty());
}

TEST_F(CommandsTest, ReopeningStartsFromTheFileAndDiscardsEdits) {
    Open(source);
    Form1->Memo1->Text = "my edits";
    Open(source);
    ASSERT_EQ(driver.dialogs.size(), 2u);
    EXPECT_EQ(driver.dialogs[1].nameField, "messy.c");
    EXPECT_EQ(driver.dialogs[1].directory, temp.Path("src"));
    EXPECT_EQ(Body(Pane()), Formatted(source, 4));

    // Cancelling now keeps the file, the label and the pane.
    Form1->Memo1->Text = "edited again";
    Open(std::nullopt);
    EXPECT_EQ(Pane(), "edited again");
    EXPECT_EQ(AnsiString(Form1->Label2->Caption), source);
    EXPECT_EQ(Form1->OpenDialog1->GetFileName(), source);
}

TEST_F(CommandsTest, ANameThatDoesNotExistBecomesCurrentAndFailsToLoad) {
    const std::string help = Pane();
    Open(temp.Path("start/nothere.c"));
    EXPECT_EQ(AnsiString(Form1->Label2->Caption), temp.Path("start/nothere.c"));
    EXPECT_EQ(Form1->OpenDialog1->GetFileName(), temp.Path("start/nothere.c"));
    ASSERT_EQ(driver.boxes.size(), 1u);
    EXPECT_EQ(driver.boxes[0].text, "Cannot open file " + temp.Path("start/nothere.c") + ".");
    EXPECT_EQ(driver.boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(Pane(), help);
}

// What is no regular file is refused before a byte is read, without waiting
// (a FIFO would block in open until a writer came, /dev/zero never ends): the
// open's "cannot open" box; a backup of it fails; saving onto a FIFO nobody
// reads fails to create it. Nothing hangs.
TEST_F(CommandsTest, SpecialFilesAreRefusedWithoutWaiting) {
    const std::string fifo = temp.Path("src/p.c");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        bool backup; // then the backup command on it
    };
    const Case cases[] = {{fifo, true}, {"/dev/zero", false}, {"/dev/null", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string before = Pane();
        driver.boxes.clear();
        Open(c.path);
        EXPECT_EQ(driver.BoxTexts(), std::vector<std::string> {"Cannot open file " + c.path + "."});
        EXPECT_EQ(Pane(), before);
        EXPECT_EQ(Form1->OpenDialog1->GetFileName(), c.path);
        if (c.backup) {
            driver.boxes.clear();
            Click(Form1->SpeedButton2);
            EXPECT_EQ(driver.BoxTexts(), std::vector<std::string> {"程序文件备份失败！"});
        }
    }
    driver.boxes.clear();
    driver.Answer(fifo);
    Click(Form1->SpeedButton3);
    EXPECT_EQ(driver.BoxTexts(), std::vector<std::string> {"Cannot create file " + fifo + "."});
    // Named at start, the same.
    driver.boxes.clear();
    CallEvent([&](TObject*) { Form1->OpenGivenFiles({fifo}); }, Form1); // as the loop runs it
    EXPECT_EQ(driver.BoxTexts(), std::vector<std::string> {"Cannot open file " + fifo + "."});
}

// ---- the width selector ----

TEST_F(CommandsTest, PickingTwoReformatsFromDiskAndFocusesThePane) {
    Open(source);
    Form1->Memo1->Text = "edits that go";
    Form1->ComboBox1->setFocus();
    Pick(1);
    EXPECT_EQ(AnsiString(Form1->ComboBox1->Text), "2");
    EXPECT_EQ(IndentUnit, 2);
    EXPECT_EQ(BodyIndent, 2);
    EXPECT_EQ(Body(Pane()), Formatted(source, 2));
    EXPECT_EQ(Form1->focusWidget(), Form1->Memo1);
}

TEST_F(CommandsTest, PickingWithoutAFileChangesOnlyTheSettings) {
    Form1->Memo1->Text = "typed";
    Pick(5);
    EXPECT_EQ(IndentUnit, 6);
    EXPECT_EQ(BodyIndent, 6);
    EXPECT_EQ(Pane(), "typed");
    EXPECT_EQ(Form1->focusWidget(), Form1->Memo1);
    EXPECT_TRUE(driver.boxes.empty());
}

TEST_F(CommandsTest, AnEmptyTextIsRefusedAndTheSettingsKept) {
    Open(source);
    Pick(1); // settings 2
    Form1->Memo1->Text = "edits";
    QLineEdit* edit = Form1->ComboBox1->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    ASSERT_EQ(driver.BoxTexts(), std::vector<std::string> {"数据输入错误"}); // one box: the reset fired nothing
    EXPECT_EQ(driver.boxes[0].title, "gui_tests");
    EXPECT_EQ(driver.boxes[0].icon, QMessageBox::NoIcon);
    EXPECT_EQ(AnsiString(Form1->ComboBox1->Text), "4");
    EXPECT_EQ(IndentUnit, 2);
    EXPECT_EQ(BodyIndent, 2);
    EXPECT_EQ(Pane(), "edits"); // not formatted again
    EXPECT_EQ(Form1->focusWidget(), Form1->ComboBox1); // the focus stays in the selector
    Open(source); // a later open uses the kept settings
    EXPECT_EQ(Body(Pane()), Formatted(source, 2));
}

TEST_F(CommandsTest, TextsTheSelectorAcceptsAndRefuses) {
    struct Case {
        const char* text;
        bool accepted;
        int value;
    };
    const Case cases[] = {{"0", true, 0}, {"-3", true, -3}, {"$10", true, 16}, {" 7", true, 7},
                          {"7 ", false, 0}, {"4.5", false, 0}, {"2147483647", true, 2147483647}, {"x", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        IndentUnit = BodyIndent = 5;
        driver.boxes.clear();
        Paste(c.text);
        if (c.accepted) {
            EXPECT_EQ(IndentUnit, c.value);
            EXPECT_EQ(BodyIndent, c.value);
            EXPECT_TRUE(driver.boxes.empty());
            EXPECT_EQ(AnsiString(Form1->ComboBox1->Text), c.text);
        } else {
            EXPECT_EQ(IndentUnit, 5);
            EXPECT_EQ(BodyIndent, 5);
            EXPECT_EQ(driver.BoxTexts(), std::vector<std::string> {"数据输入错误"});
            EXPECT_EQ(AnsiString(Form1->ComboBox1->Text), "4");
        }
    }
}

TEST_F(CommandsTest, AKeyAfterAnAcceptedOneGoesIntoThePane) {
    Form1->Memo1->Text = "";
    QLineEdit* edit = Form1->ComboBox1->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), "2");
    QTest::keyClicks(QApplication::focusWidget(), "3");
    EXPECT_EQ(IndentUnit, 2);
    EXPECT_EQ(AnsiString(Form1->ComboBox1->Text), "2");
    EXPECT_EQ(Pane(), "3");
}

// One user change, one change event: the box's own "4" and focus changes raise
// none. Counts the handler's runs through the real keys and focus moves.
class SelectorEvents : public CommandsTest {
protected:
    void SetUp() override {
        CommandsTest::SetUp();
        TNotifyEvent handler = Form1->ComboBox1->OnChange;
        Form1->ComboBox1->OnChange = [this, handler](TObject* sender) {
            ++changes;
            handler(sender);
        };
    }
    // Into the field as a user does: a click, then the keys go where the focus is.
    void ClickField() {
        // The offscreen platform does not give the window back its activation
        // when a dialog closes; a user's click would.
        Form1->activateWindow();
        ASSERT_TRUE(WaitFor([] { return Form1->isActiveWindow(); }));
        QTest::mouseClick(Form1->ComboBox1->lineEdit(), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([] { return Form1->ComboBox1->hasFocus(); }, 2000))
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none") << " "
            << Form1->isActiveWindow() << " " << (QApplication::activeModalWidget() != nullptr);
    }
    void Key(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }
    int changes = 0;
};

TEST_F(SelectorEvents, TabAfterTheResetChangesNothing) {
    Open(source);
    Pick(1); // width 2
    ASSERT_EQ(changes, 1);
    QTest::keyClicks(Form1->Memo1, "edit");
    const std::string edited = Pane();
    ClickField();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_Backspace);                      // empty: refused, the field shows "4"
    ASSERT_EQ(driver.BoxTexts(), std::vector<std::string> {"数据输入错误"});
    EXPECT_EQ(AnsiString(Form1->ComboBox1->Text), "4");
    ClickField();
    Key(Qt::Key_Tab);                            // the field loses the focus
    EXPECT_EQ(QApplication::focusWidget(), Form1->Memo1);
    Key(Qt::Key_Tab);
    Key(Qt::Key_Return);
    Key(Qt::Key_Tab);
    EXPECT_EQ(changes, 2); // the pick and the emptying, nothing else
    EXPECT_EQ(IndentUnit, 2);
    EXPECT_EQ(Pane(), edited);
    EXPECT_EQ(driver.boxes.size(), 1u);
}

TEST_F(SelectorEvents, ATypedWidthFormatsOnce) {
    Open(source);
    int loads = 0;
    Form1->Memo1->OnChange = [&](TObject*) { ++loads; };
    ClickField();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "5"); // in the list
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(IndentUnit, 5);
    EXPECT_EQ(Form1->focusWidget(), Form1->Memo1);
    EXPECT_EQ(Body(Pane()), Formatted(source, 5));
    // Picking the entry the field shows already is no change either; another is one.
    Form1->ComboBox1->setFocus();
    Key(Qt::Key_Down);
    EXPECT_EQ(AnsiString(Form1->ComboBox1->Text), "6");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(loads, 2);
}

// The wait cursor is up while a file is read and formatted, and gone on every
// way out, an exception included.
TEST_F(CommandsTest, BusyCursorWhileWorkingAndRestoredAfterAnError) {
    std::vector<int> shapes;
    Form1->Memo1->OnChange = [&](TObject*) {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        shapes.push_back(cursor ? int(cursor->shape()) : -1);
    };
    Open(source);
    ASSERT_FALSE(shapes.empty());
    EXPECT_EQ(shapes.back(), int(Qt::WaitCursor));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    bool cursorDuringBox = true;
    driver.WhileBoxShown([&] { cursorDuringBox = QGuiApplication::overrideCursor() != nullptr; });
    Open(temp.Path("start/nothere.c"));
    EXPECT_EQ(driver.BoxTexts(), std::vector<std::string> {"Cannot open file " + temp.Path("start/nothere.c") + "."});
    EXPECT_FALSE(cursorDuringBox);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    try {
        TBusyCursor busy;
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        throw EReadError(5);
    } catch (const Exception&) {
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Random bytes and NUL bytes open like any file: the text the line list gives.
TEST_F(CommandsTest, RandomAndNulFilesOpenAsTheLineListSays) {
    std::mt19937 rng(20121);
    std::string random(200000, '\0');
    for (char& c : random) c = char(std::uniform_int_distribution<int>(0, 255)(rng));
    const std::string cases[] = {random, random.substr(1000) + std::string(1, '\0') + "lost", "a\nb\0c"};
    for (const std::string& bytes : cases) {
        const std::string path = temp.Write("src/bytes.c", bytes);
        Open(path);
        EXPECT_EQ(Body(Pane()), Formatted(path, 4));
    }
    EXPECT_TRUE(driver.boxes.empty());
}

// A file or a formatted text larger than the memory limit is refused with a box
// naming the limit; the pane keeps its text.
TEST_F(CommandsTest, TooLargeForMemoryIsRefused) {
    SetTextSizeLimit(1000);
    std::string nested;
    for (int i = 0; i < 60; ++i) nested += "{\n";
    const std::string big = temp.Write("src/big.c", std::string(1001, 'x'));
    const std::string deep = temp.Write("src/deep.c", nested);
    const std::string help = Pane();
    Open(big);
    Open(deep);
    SetTextSizeLimit(0);
    EXPECT_EQ(driver.BoxTexts(),
              (std::vector<std::string> {
                  "Cannot open file " + big + ": it is larger than 1000 bytes, the most this window can hold in the memory available.",
                  "Cannot open file " + deep + ": its formatted text is larger than 1000 bytes, the most this window can hold in the memory available."}));
    EXPECT_EQ(Pane(), help);
}

// A file dropped on the window opens as if chosen in the open dialog; several
// files or a folder are refused with a box and change nothing.
TEST_F(CommandsTest, DroppedFilesOpenLikeTheDialog) {
    auto drop = [](QWidget* target, const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        data.setText(urls.isEmpty() ? QString() : urls[0].toString()); // file managers add the name as text
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &move);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &dropped);
        QCoreApplication::sendPostedEvents(); // the files are opened once the drop is over
        return enter.isAccepted() && dropped.isAccepted();
    };
    const QUrl file = QUrl::fromLocalFile(QString::fromStdString(source));
    const std::string help = Pane();
    EXPECT_TRUE(drop(Form1, {file, file}));
    EXPECT_TRUE(drop(Form1, {QUrl::fromLocalFile(QString::fromStdString(temp.Path("src")))}));
    EXPECT_TRUE(drop(Form1, {QUrl("https://example.org/x.c")}));
    EXPECT_FALSE(drop(Form1, {})); // an empty list names no file: no drop, no box
    EXPECT_EQ(driver.BoxTexts(), (std::vector<std::string> {"一次只能打开一个程序文件！",
                                                            "这是文件夹，不是程序文件：\n" + temp.Path("src"),
                                                            "只能打开本机上的程序文件！"}));
    EXPECT_EQ(Pane(), help);
    EXPECT_EQ(AnsiString(Form1->Label2->Caption), "......");
    EXPECT_TRUE(Form1->OpenDialog1->GetFileName().empty());

    // Over the pane: the window opens it, the pane inserts no text.
    EXPECT_TRUE(drop(Form1->Memo1->viewport(), {file}));
    EXPECT_EQ(AnsiString(Form1->Label2->Caption), source);
    EXPECT_EQ(Form1->OpenDialog1->GetFileName(), source);
    EXPECT_EQ(Body(Pane()), Formatted(source, 4));
    EXPECT_EQ(fs::current_path(), temp.Path("src"));
    EXPECT_EQ(driver.boxes.size(), 3u);
    // The open dialog then starts from it, as after any open.
    Open(std::nullopt);
    EXPECT_EQ(driver.dialogs.back().nameField, "messy.c");
}

// What another program offers through a drag: its list is sent each time it is
// asked for, until `answers` runs out; then nothing, as when it does not answer in time.
class OfferedFiles : public QMimeData {
public:
    explicit OfferedFiles(const QUrl& url) : list_(url.toEncoded() + "\r\n") {}
    QStringList formats() const override { return {"text/uri-list"}; }
    bool hasFormat(const QString& format) const override { return format == "text/uri-list"; }
    mutable int answers = 100;

protected:
    QVariant retrieveData(const QString& format, QMetaType) const override {
        if (format != "text/uri-list" || answers == 0) return {};
        --answers;
        return list_;
    }

private:
    QByteArray list_;
};

// A drop asks for the list once, and the file opens only once the drop is over (a
// box shown during it would keep the other program waiting).
TEST_F(CommandsTest, ADropAsksForItsFilesOnceAndOpensThemAfterwards) {
    OfferedFiles data(QUrl::fromLocalFile(QString::fromStdString(source)));
    QWidget* pane = Form1->Memo1->viewport();
    const QPoint at = pane->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(pane, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(pane, &move);
    ASSERT_TRUE(move.isAccepted());
    data.answers = 1;
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(pane, &dropped);
    EXPECT_TRUE(dropped.isAccepted());
    EXPECT_EQ(AnsiString(Form1->Label2->Caption), "......"); // not yet
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(AnsiString(Form1->Label2->Caption), source);
    EXPECT_EQ(Body(Pane()), Formatted(source, 4));
    EXPECT_TRUE(driver.boxes.empty());
}

// Memory that runs out while the width changes: a stop box in Chinese, and the
// selector, the settings and the pane all stay at the width the pane shows.
TEST_F(CommandsTest, OutOfMemoryKeepsSelectorAndPaneTogether) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs the address space it reserves";
#endif
    std::string text;
    while (text.size() < (size_t(24) << 20)) text += "{\nif (x)\ny();\n}\n";
    const std::string big = temp.Write("src/big.c", text);
    Open(big);
    const std::string before = Pane();
    auto addressSpace = [] {
        std::FILE* f = std::fopen("/proc/self/status", "r");
        char line[256];
        unsigned long long kb = 0;
        while (f && std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmSize: %llu kB", &kb) == 1) break;
        if (f) std::fclose(f);
        return size_t(kb) * 1024;
    };
    rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
    rlimit tight = old;
    tight.rlim_cur = addressSpace() + (size_t(12) << 20); // less than the new document needs
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    driver.WhileBoxShown([&] { setrlimit(RLIMIT_AS, &old); });
    Pick(1);
    setrlimit(RLIMIT_AS, &old);
    ASSERT_EQ(driver.boxes.size(), 1u);
    EXPECT_EQ(driver.boxes[0].text, "内存不足，这项操作没有完成。");
    EXPECT_EQ(driver.boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(AnsiString(Form1->ComboBox1->Text), "4");
    EXPECT_EQ(IndentUnit, 4);
    EXPECT_EQ(BodyIndent, 4);
    EXPECT_TRUE(Pane() == before);
}

// ---- backup and rewrite ----

const std::regex kBackupName(R"(\d{4}\.\d\d\.\d\d\.\d\d\.\d\d\.\d\d(-\d+)?messy\.c)");

TEST_F(CommandsTest, RewriteBacksUpThenWritesThePaneAndOneLineEnd) {
    Open(source);
    const std::string pane = Pane();
    Click(Form1->SpeedButton2);
    EXPECT_EQ(driver.BoxTexts(), (std::vector<std::string> {"程序文件备份成功，确定后将重写程序文件！", "程序文件重写完成！"}));
    const auto backups = FilesIn(temp.Path("src/backup"));
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_TRUE(std::regex_match(backups[0], std::regex(R"(\d{4}\.\d\d\.\d\d\.\d\d\.\d\d\.\d\dmessy\.c)"))) << backups[0];
    EXPECT_EQ(temp.Read("src/backup/" + backups[0]), kMessy);
    EXPECT_EQ(temp.Read("src/messy.c"), pane + "\r\n");
    EXPECT_EQ(temp.Read("src/messy.c").substr(temp.Read("src/messy.c").size() - 4), "\r\n\r\n");
    EXPECT_EQ(Pane(), pane);
    EXPECT_EQ(AnsiString(Form1->Label2->Caption), source);
}

TEST_F(CommandsTest, RewriteOfAnEmptyPaneGivesOneLineEnd) {
    Open(source);
    Form1->Memo1->Text = "";
    Click(Form1->SpeedButton2);
    EXPECT_EQ(temp.Read("src/messy.c"), "\r\n");
    Form1->Memo1->Text = "no line end";
    Click(Form1->SpeedButton2);
    EXPECT_EQ(temp.Read("src/messy.c"), "no line end\r\n");
}

TEST_F(CommandsTest, TwoRewritesKeepTwoBackups) {
    Open(source);
    Click(Form1->SpeedButton2);
    const std::string afterFirst = temp.Read("src/messy.c");
    Form1->Memo1->Text = "second";
    Click(Form1->SpeedButton2);
    const auto backups = FilesIn(temp.Path("src/backup"));
    ASSERT_EQ(backups.size(), 2u);
    std::vector<std::string> contents;
    for (const auto& name : backups) {
        EXPECT_TRUE(std::regex_match(name, kBackupName)) << name;
        contents.push_back(temp.Read("src/backup/" + name));
    }
    std::sort(contents.begin(), contents.end());
    std::vector<std::string> expected {kMessy, afterFirst};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(contents, expected);
    EXPECT_EQ(temp.Read("src/messy.c"), "second\r\n");
}

TEST_F(CommandsTest, AReadOnlyFileIsBackedUpButNotRewritten) {
    Open(source);
    fs::permissions(source, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    Click(Form1->SpeedButton2);
    EXPECT_EQ(driver.BoxTexts(), (std::vector<std::string> {"程序文件备份成功，确定后将重写程序文件！", "程序文件删除失败，不能重写！"}));
    EXPECT_EQ(temp.Read("src/messy.c"), kMessy);
    ASSERT_EQ(FilesIn(temp.Path("src/backup")).size(), 1u);
    EXPECT_EQ(temp.Read("src/backup/" + FilesIn(temp.Path("src/backup"))[0]), kMessy);
}

TEST_F(CommandsTest, AFileRemovedAfterOpeningIsNotBackedUp) {
    Open(source);
    fs::remove(source);
    Click(Form1->SpeedButton2);
    EXPECT_EQ(driver.BoxTexts(), std::vector<std::string> {"程序文件备份失败！"});
    EXPECT_TRUE(FilesIn(temp.Path("src/backup")).empty());
    EXPECT_FALSE(fs::exists(source));
}

// When the file cannot be created again (here: as if no file descriptor were left
// once the first box is closed), the platform's error is shown and the backup stays.
TEST_F(CommandsTest, ARewriteThatCannotCreateTheFileKeepsTheBackup) {
    Open(source);
    const std::string pane = Pane();
    driver.WhileBoxShown([&] { sys::FailCreatingForTesting(source, EMFILE); });
    Click(Form1->SpeedButton2);
    EXPECT_EQ(driver.BoxTexts(), (std::vector<std::string> {"程序文件备份成功，确定后将重写程序文件！",
                                                            "Cannot create file " + source + "."}));
    ASSERT_EQ(driver.boxes.size(), 2u);
    EXPECT_EQ(driver.boxes[1].icon, QMessageBox::Critical);
    EXPECT_FALSE(fs::exists(source));
    ASSERT_EQ(FilesIn(temp.Path("src/backup")).size(), 1u);
    EXPECT_EQ(temp.Read("src/backup/" + FilesIn(temp.Path("src/backup"))[0]), kMessy);
    EXPECT_EQ(Pane(), pane);
}

// On a GBK system the file's bytes, valid or not, come back unchanged, and the
// stamp lines are GBK.
TEST_F(CommandsTest, AGbkFileKeepsEveryByteThroughThePane) {
    SetSystemCodePage(CodePage::Gbk);
    const std::string bytes = "/* \xB3\xCC\xD0\xF2 */\r\nint f()\r\n{\r\nreturn '\x80'; \xFF\xFE\rx\n}\n\xA1";
    const std::string path = temp.Write("src/gbk.c", bytes);
    Open(path);
    const std::string pane = Pane();
    EXPECT_EQ(Body(pane), Formatted(path, 4));
    EXPECT_EQ(pane.substr(0, pane.find("\r\n")), "//Quolmar  \xB3\xCC\xD0\xF2\xC9\xE8\xBC\xC6\xA3\xBAVarnesh");
    Click(Form1->SpeedButton2);
    EXPECT_EQ(temp.Read("src/gbk.c"), pane + "\r\n");
    SetSystemCodePage(CodePage::Utf8);
}

// File names in the system code page: chosen in the dialog by the name the user
// types (its characters) or by the entry Qt lists (Qt reads every name as UTF-8,
// so a GBK name shows as U+FFFD marks), the same bytes reach the label, the
// current file and the rewrite; the next dialog starts with the name readable.
TEST_F(CommandsTest, FileNamesInTheSystemCodePage) {
    struct Case {
        CodePage page;
        std::string onDisk;  // the file's name in bytes
        std::string typed;   // what is typed into the dialog (UTF-8 of its characters)
        std::string shownNext; // the next dialog's name field
    };
    const std::string gbk = "\xB3\xCC\xD0\xF2.c"; // 程序.c in GBK
    const Case cases[] = {
        {CodePage::Gbk, gbk, "程序.c", "程序.c"},
        {CodePage::Utf8, "程序.c", "程序.c", "程序.c"},
        {CodePage::Gbk, "plain.c", "plain.c", "plain.c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SetSystemCodePage(c.page);
        const std::string path = temp.Write("src/" + c.onDisk, "int x;\n");
        driver.boxes.clear();
        Open(temp.Path("src/") + c.typed);
        EXPECT_EQ(driver.BoxTexts(), std::vector<std::string> {});
        EXPECT_EQ(Form1->OpenDialog1->GetFileName(), path);
        EXPECT_EQ(AnsiString(Form1->Label2->Caption), path);
        EXPECT_EQ(Form1->Label2->text().toStdString(), temp.Path("src/") + (c.onDisk == gbk ? "程序.c" : c.onDisk));
        EXPECT_NE(Pane().find("int x;\r\n"), std::string::npos);
        Open(std::nullopt);
        EXPECT_EQ(driver.dialogs.back().nameField, c.shownNext);
        Click(Form1->SpeedButton2);
        EXPECT_EQ(driver.BoxTexts(), (std::vector<std::string> {"程序文件备份成功，确定后将重写程序文件！", "程序文件重写完成！"}));
        EXPECT_EQ(temp.Read("src/" + c.onDisk), Pane() + "\r\n");
        fs::remove_all(temp.Path("src/backup"));
        fs::remove(path);
    }
    SetSystemCodePage(CodePage::Utf8);
}

// A character the code page cannot hold (typed or pasted) would reach the file
// as '?': the rewrite and the save-as ask first, naming the first such line, and
// write nothing unless the user agrees.
TEST_F(CommandsTest, CharactersTheCodePageLacksAreAskedAbout) {
    struct Case {
        CodePage page;
        const char* typed; // committed by an input method at the start of line `line`
        int line;
        bool saveAs;
        std::optional<bool> answer; // nothing: no question expected
    };
    const Case cases[] = {
        {CodePage::Gbk, "한국어", 5, false, false},
        {CodePage::Gbk, "한국어", 5, false, true},
        {CodePage::Gbk, "😀", 7, true, false},
        {CodePage::Gbk, "€½", 6, true, true},
        {CodePage::Gbk, "€", 5, true, std::nullopt}, // 0x80 in code page 936
        {CodePage::Gbk, "程序", 5, false, std::nullopt},
        {CodePage::Utf8, "한국어😀", 5, true, std::nullopt},
    };
    const std::string target = temp.Path("out.c");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.saveAs ? " save as" : " rewrite"));
        SetSystemCodePage(c.page);
        temp.Write("src/messy.c", kMessy);
        fs::remove_all(temp.Path("src/backup"));
        fs::remove(target);
        Open(source);
        Form1->Memo1->SendScintilla(QsciScintillaBase::SCI_GOTOLINE, c.line - 1);
        QInputMethodEvent commit;
        commit.setCommitString(QString::fromUtf8(c.typed));
        QApplication::sendEvent(Form1->Memo1, &commit);
        driver.boxes.clear();
        if (c.answer) driver.Confirm(*c.answer);
        if (c.saveAs) {
            driver.Answer(target);
            Click(Form1->SpeedButton3);
        } else {
            Click(Form1->SpeedButton2);
        }
        const std::string question = "第 " + std::to_string(c.line) +
                                     " 行有系统代码页无法保存的字符，写入文件时将变成“?”。\n仍要写入吗？";
        std::vector<std::string> boxes;
        if (c.answer) boxes.push_back(question);
        if (!c.answer || *c.answer) {
            if (c.saveAs) boxes.push_back("程序文件另存完成！");
            else boxes.insert(boxes.end(), {"程序文件备份成功，确定后将重写程序文件！", "程序文件重写完成！"});
        }
        EXPECT_EQ(driver.BoxTexts(), boxes);
        if (c.answer) {
            EXPECT_EQ(driver.boxes[0].icon, QMessageBox::Warning);
        }
        const bool written = !c.answer || *c.answer;
        if (c.saveAs) {
            EXPECT_EQ(fs::exists(target), written);
            if (written) {
                EXPECT_EQ(temp.Read("out.c"), Pane());
            }
        } else {
            EXPECT_EQ(FilesIn(temp.Path("src/backup")).size(), written ? 1u : 0u);
            EXPECT_EQ(temp.Read("src/messy.c"), written ? Pane() + "\r\n" : kMessy);
        }
    }
    SetSystemCodePage(CodePage::Utf8);
}

// ---- save as ----

TEST_F(CommandsTest, SaveAsWritesExactlyThePane) {
    Open(source);
    const std::string pane = Pane();
    driver.Answer(temp.Path("out/copy"));
    fs::create_directories(temp.Path("out"));
    Click(Form1->SpeedButton3);
    EXPECT_EQ(driver.BoxTexts(), std::vector<std::string> {"程序文件另存完成！"});
    EXPECT_EQ(temp.Read("out/copy"), pane); // no extension added, no extra line end
    ASSERT_EQ(driver.dialogs.size(), 2u);
    EXPECT_TRUE(driver.dialogs[1].forSaving);
    EXPECT_TRUE(driver.dialogs[1].filters.isEmpty());
    EXPECT_EQ(fs::current_path(), temp.Path("out"));
    EXPECT_EQ(Form1->OpenDialog1->GetFileName(), source);
    EXPECT_EQ(AnsiString(Form1->Label2->Caption), source);

    // An existing file is replaced without a question; an empty pane gives no bytes.
    temp.Write("out/exists.c", "old content that is longer");
    Form1->Memo1->Text = "";
    driver.Answer(temp.Path("out/exists.c"));
    Click(Form1->SpeedButton3);
    EXPECT_EQ(driver.dialogs[2].nameField, "copy"); // starts from the last name
    EXPECT_EQ(temp.Read("out/exists.c"), "");
    EXPECT_EQ(driver.BoxTexts().size(), 2u);

    // Over the current file itself: no backup, no extra line end.
    Form1->Memo1->Text = "mine\r\n";
    driver.Answer(source);
    Click(Form1->SpeedButton3);
    EXPECT_EQ(temp.Read("src/messy.c"), "mine\r\n");
    EXPECT_FALSE(fs::exists(temp.Path("src/backup")));
}

TEST_F(CommandsTest, SaveAsCancelledWritesNothing) {
    Open(source);
    driver.Answer(std::nullopt);
    Click(Form1->SpeedButton3);
    EXPECT_TRUE(driver.boxes.empty());
    EXPECT_EQ(FilesIn(temp.Path("start")), std::vector<std::string> {});
    EXPECT_EQ(FilesIn(temp.Path("src")), std::vector<std::string> {"messy.c"});
}

TEST_F(CommandsTest, SaveAsIntoAMissingFolderShowsTheCreateError) {
    Open(source);
    const std::string target = temp.Path("no/such/folder/x.c");
    driver.Answer(target);
    Click(Form1->SpeedButton3);
    ASSERT_EQ(driver.BoxTexts(), std::vector<std::string> {"Cannot create file " + target + "."});
    EXPECT_EQ(driver.boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(Form1->SaveDialog1->GetFileName(), target);
}

TEST_F(CommandsTest, SaveAsToAFullDeviceShowsTheWriteError) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    Open(source);
    driver.Answer("/dev/full");
    Click(Form1->SpeedButton3);
    ASSERT_EQ(driver.BoxTexts(), std::vector<std::string> {"Stream write error."});
    EXPECT_EQ(driver.boxes[0].icon, QMessageBox::Critical);
}

} // namespace
