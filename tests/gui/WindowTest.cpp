// The main window as it starts: the description's settings, focus, size, exit.
#include "TempDir.h"
#include "WindowFixture.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <optional>

// Called directly by the tests below with their own argv, and returns the status they check: 0
// after the window closes, and 0 for --help before any window exists.
int Project2Main(int argc, char** argv);
namespace {
// A writable array, because argv entries are char* and a string literal cannot bind to char*.
char kProgram[] = "quolmar";
// A one-argument argv ending in nullptr, as argc 1 expects; it re-initialises Application after
// the tests that pass arguments, so that later windows in this process start without them.
char* kNoArguments[] = {kProgram, nullptr};
} // namespace // the program entry, built into this test

namespace {

// The pane's starting text as UTF-8 with CR LF line ends. It is compared byte for byte with Memo1
// in UTF-8, converted by ToGbk for the GBK case, and is what the pane must still hold when a start
// argument is refused.
const char* const kHelpText =
    "                      软件开发说明\r\n"
    "    软件主要是为自己程序所写的程序代码，进行程序代码格式自\r\n"
    "动规范使用的，减少编程时格式设定的浪费的时间，软件现在只是\r\n"
    "完成基本规范功能，只对代码中的\"{\"、\"}\"、\"if\"、\"for\"、\"else\"、\r\n"
    "\"case\"、\"while\"、 \"switch\"、\"default\"等关键词做出反应。\r\n"
    "    对软件有修改建议给我发邮件：suggest@quolmar.example\r\n"
    "                                fix@quolmar.example\r\n"
    "                                ideas@quolmar.example\r\n"
    "\r\n"
    "打开程序文件：   打开一个自己所写的需要格式规范的程序代码文\r\n"
    "               件，程序文件打开后，自动规范的程序文件就会显\r\n"
    "               示在文本处，如果感觉有不合理之处，可以手工修\r\n"
    "               改文本处的程序代码。\r\n"
    "\r\n"
    "备份后再重写：   首先将打开的程序文件自动做备份，而后软件删\r\n"
    "               除刚打开的程序文件。最后将文本处的程序代码重\r\n"
    "               新以打开的程序文件名重写程序文件。\r\n"
    "\r\n"
    "               备份的文件名是 = 日期+时间+打开的程序文件名\r\n"
    "               重写的程序名称 = 打开的程序文件名\r\n"
    "\r\n"
    "另存程序文件：   自己起一个，保存的程序文件名\r\n";

// The window is shown first because the focus check at the end needs an active window.
TEST_F(WindowTest, StartState) {
    Show();
    EXPECT_EQ(Form1->windowTitle().toStdString(), "Quolmar   Varnesh  2012.2.3");
    // frameGeometry includes the window frame, so 901×516 is the outer size, not the client area.
    EXPECT_EQ(Form1->frameGeometry().size(), QSize(901, 516));
    const QRect desktop = Form1->screen()->geometry();
    EXPECT_LE((Form1->frameGeometry().center() - desktop.center()).manhattanLength(), 3); // rounding of odd sizes
    EXPECT_EQ(Form1->palette().color(QPalette::Window), QColor(192, 192, 192));
    EXPECT_EQ(Form1->windowIcon().pixmap(32, 32).size(), QSize(32, 32)); // the main icon, from the resources

    // AnsiString compares bytes, so the stored CR LF line ends must survive loading into the pane.
    EXPECT_EQ(AnsiString(Form1->Memo1->Text), kHelpText);
    // Zero means loading the help text left no undo step, so a first undo cannot empty the pane.
    EXPECT_EQ(Form1->Memo1->SendScintilla(QsciScintillaBase::SCI_CANUNDO), 0);

    EXPECT_EQ(AnsiString(Form1->ComboBox1->Text), "4");
    // Items are "1" to "8" (checked next), so index 3 is "4", matching the IndentUnit of 4 that
    // SetUp sets before creation.
    EXPECT_EQ(Form1->ComboBox1->currentIndex(), 3);
    ASSERT_EQ(Form1->ComboBox1->count(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Form1->ComboBox1->itemText(i), QString::number(i + 1));
    // "......" is the placeholder for no open file; the start-argument tests use the same string
    // to tell that nothing opened.
    EXPECT_EQ(AnsiString(Form1->Label2->Caption), "......");
    EXPECT_EQ(IndentUnit, 4);
    EXPECT_EQ(BodyIndent, 4);
    // The pane has the focus rather than the first button, because the buttons never take focus
    // (checked in the Tab test).
    EXPECT_EQ(QApplication::focusWidget(), Form1->Memo1);
    // An empty dialog file name means no file has been chosen; the start tests read it the same
    // way.
    EXPECT_TRUE(Form1->OpenDialog1->GetFileName().empty());
}

// The help text takes the system code page when the window is created.
TEST_F(WindowTest, HelpTextInTheGbkCodePage) {
    // The form from SetUp is deleted so that a new one is built after the code page changes, since
    // the help text takes its encoding at creation; TearDown then deletes this second form.
    delete Form1;
    SetSystemCodePage(CodePage::Gbk);
    Application->CreateForm(Form1);
    EXPECT_EQ(AnsiString(Form1->Memo1->Text), ToGbk(kHelpText));
    // Document() gives characters, so it equals the UTF-8 literal whatever the code page is.
    EXPECT_EQ(Form1->Memo1->Document(), kHelpText); // shown as its characters
    // Only EXPECTs come before this line, so the reset always runs and later tests start in UTF-8.
    SetSystemCodePage(CodePage::Utf8);
}

// One expected look per control, checked row by row in ControlsAsDescribed.
struct ControlLook {
    const char* name;
    QRect geometry;
    const char* caption;   // nullptr: not a captioned control
    // Compared with font().pixelSize(), so it is a size in pixels, not points.
    int pixelSize;
    bool bold;
    QColor color;          // invalid: the system's window text
};

TEST_F(WindowTest, ControlsAsDescribed) {
    // windowText is default-constructed and so invalid; rows that use it skip the colour check.
    const QColor blue(0, 0, 255), red(255, 0, 0), windowText;
    const ControlLook looks[] = {
        {"SpeedButton1", {752, 136, 129, 41}, "打开程序文件", 14, false, windowText},
        {"Label1", {16, 16, 180, 19}, "打开的程序文件是：", 19, true, blue},
        {"Label2", {208, 16, 66, 19}, "......", 19, true, red},
        {"SpeedButton2", {752, 208, 129, 41}, "备份后再重写", 14, false, windowText},
        {"SpeedButton3", {752, 280, 129, 41}, "另存程序文件", 14, false, windowText},
        {"SpeedButton4", {752, 352, 129, 41}, "退出关闭软件", 14, false, windowText},
        {"Label3", {744, 64, 85, 16}, "缩进字符数", 16, true, blue},
        {"Memo1", {16, 48, 713, 417}, nullptr, 16, false, windowText},
        {"ComboBox1", {832, 56, 41, 32}, nullptr, 19, false, windowText},
    };
    // Created in the description's order.
    QStringList order;
    // children() keeps creation order. The filter takes buttons, labels and every name ending in
    // "1", which adds Memo1, ComboBox1 and both dialogs; each child is listed once even when it
    // matches twice.
    for (QObject* child : Form1->children())
        if (child->objectName().startsWith("SpeedButton") || child->objectName().startsWith("Label") ||
            child->objectName().endsWith("1") )
            order << child->objectName();
    EXPECT_EQ(order.join(' ').toStdString(),
              "SpeedButton1 Label1 Label2 SpeedButton2 SpeedButton3 SpeedButton4 Label3 Memo1 ComboBox1 "
              "OpenDialog1 SaveDialog1");
    for (const ControlLook& look : looks) {
        SCOPED_TRACE(look.name);
        // findChild searches recursively, by object name.
        auto* w = Form1->findChild<QWidget*>(look.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), look.geometry);
        EXPECT_EQ(w->font().pixelSize(), look.pixelSize);
        EXPECT_EQ(w->font().bold(), look.bold);
        if (look.caption) {
            // Labels and buttons keep their caption in different classes, so the cast decides
            // which text() is read.
            const QString text = qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text()
                                                          : qobject_cast<QAbstractButton*>(w)->text();
            EXPECT_EQ(text.toStdString(), look.caption);
        }
        if (look.color.isValid()) {
            EXPECT_EQ(w->palette().color(QPalette::WindowText), look.color);
        }
    }
    EXPECT_EQ(Form1->Memo1->font().family().toStdString(), "Courier");
    EXPECT_EQ(Form1->Label1->font().family().toStdString(), "宋体");
    // Equal to the application's default text colour, so the pane sets no colour of its own.
    EXPECT_EQ(Form1->Memo1->palette().color(QPalette::Text), QApplication::palette().color(QPalette::Text));
    // A plain text field: no wrapping, no margins, selection kept without the focus.
    TMemo* memo = Form1->Memo1;
    EXPECT_EQ(memo->SendScintilla(QsciScintillaBase::SCI_GETWRAPMODE), QsciScintillaBase::SC_WRAP_NONE);
    // Margins 0 to 4 are checked, and each must have zero width.
    for (unsigned long margin = 0; margin < 5; ++margin)
        EXPECT_EQ(memo->SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, margin), 0) << margin;
    EXPECT_EQ(memo->SendScintilla(QsciScintillaBase::SCI_GETEOLMODE), QsciScintillaBase::SC_EOL_CRLF);
    EXPECT_EQ(memo->SendScintilla(QsciScintillaBase::SCI_GETCODEPAGE), QsciScintillaBase::SC_CP_UTF8);
    // The fractional size is in points times 100. For example, 16 pixels at 96 dpi gives
    // 16·72·100/96 = 1200, which is 12 points.
    EXPECT_EQ(memo->SendScintilla(QsciScintillaBase::SCI_STYLEGETSIZEFRACTIONAL, QsciScintillaBase::STYLE_DEFAULT),
              long(16 * 72 * 100 / memo->logicalDpiY()));
    // Scroll bar visibility only means something once the window is shown, so these checks follow
    // Show.
    Show();
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(memo->verticalScrollBar()->isVisible());
    EXPECT_TRUE(memo->horizontalScrollBar()->isVisible());
    EXPECT_EQ(Form1->ComboBox1->view()->sizeHintForRow(0), 24);
    EXPECT_FALSE(Form1->OpenDialog1->isVisible());
    EXPECT_FALSE(Form1->SaveDialog1->isVisible());
}

// Assistive technology names the pane, the selector and the four buttons.
TEST_F(WindowTest, AccessibleNames) {
    // Each widget is paired with its expected accessible name; the selector is named through its
    // line edit.
    const std::pair<QWidget*, const char*> cases[] = {
        {Form1->SpeedButton1, "打开程序文件"}, {Form1->SpeedButton2, "备份后再重写"},
        {Form1->SpeedButton3, "另存程序文件"}, {Form1->SpeedButton4, "退出关闭软件"},
        {Form1->Memo1, "程序代码"},            {Form1->ComboBox1->lineEdit(), "缩进字符数"},
    };
    for (const auto& [widget, name] : cases) {
        // The interface is asserted non-null before text() is read from it.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(accessible, nullptr) << name;
        EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), name);
    }
}

TEST_F(WindowTest, GlyphsDrawTheirBottomLeftColourTransparent) {
    for (TSpeedButton* button : {Form1->SpeedButton1, Form1->SpeedButton2, Form1->SpeedButton3, Form1->SpeedButton4}) {
        SCOPED_TRACE(button->objectName().toStdString());
        ASSERT_FALSE(button->icon().isNull());
        // At 24×22, the pixel (0, 21) is the bottom-left corner that sets the transparent colour.
        EXPECT_EQ(button->iconSize(), QSize(24, 22));
        const QImage drawn = button->icon().pixmap(QSize(24, 22)).toImage();
        EXPECT_EQ(qAlpha(drawn.pixel(0, 21)), 0);
        EXPECT_EQ(qAlpha(drawn.pixel(0, 0)), 0); // the beige border
    }
    // The rule itself: every pixel of the bottom-left colour, wherever it is.
    QImage glyph(4, 3, QImage::Format_RGB32);
    // A 4×3 image of one colour, with the key colour at the bottom left (0, 2) and again at the
    // top right (3, 0). This shows the rule applies wherever the colour appears, not only at the
    // corner.
    glyph.fill(QColor(10, 20, 30));
    glyph.setPixel(0, 2, qRgb(236, 233, 216));
    glyph.setPixel(3, 0, qRgb(236, 233, 216));
    const QImage drawn = TSpeedButton::GlyphPixmap(glyph).toImage();
    EXPECT_EQ(qAlpha(drawn.pixel(3, 0)), 0);
    // A pixel of the fill colour stays fully opaque.
    EXPECT_EQ(qAlpha(drawn.pixel(1, 1)), 255);
}

TEST_F(WindowTest, TabMovesBetweenPaneAndSelectorOnly) {
    Show();
    ASSERT_EQ(QApplication::focusWidget(), Form1->Memo1);
    const AnsiString before = Form1->Memo1->Text;
    // Keys go to whichever widget has focus now, because focus moves with each step.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(Form1->ComboBox1->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Form1->Memo1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_TRUE(Form1->ComboBox1->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The pane saw a Tab first. Focus moved and the text stayed the same, so the pane passed Tab
    // on instead of inserting it.
    EXPECT_EQ(AnsiString(Form1->Memo1->Text), before); // no tab character went in
    for (TSpeedButton* b : {Form1->SpeedButton1, Form1->SpeedButton2, Form1->SpeedButton3, Form1->SpeedButton4})
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
}

TEST_F(WindowTest, ResizingMovesNoControl) {
    Show();
    std::vector<QRect> before;
    // Only direct children are taken, so the parts inside the combo box and pane are skipped;
    // before[i] pairs with controls[i] by order.
    const QList<QWidget*> controls = Form1->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : controls) before.push_back(w->geometry());
    // The window is made smaller, then larger, then returned to its own size. Events are processed
    // after each resize so that any layout would already have acted.
    for (QSize size : {QSize(400, 300), QSize(1400, 900), QSize(901, 516)}) {
        Form1->resize(size);
        QCoreApplication::processEvents();
        for (int i = 0; i < controls.size(); ++i) EXPECT_EQ(controls[i]->geometry(), before[size_t(i)]);
    }
}

// The three ways out end the loop, and the entry returns 0, unsaved edits or not.
class ExitTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ExitTest, EndsTheProgramWithStatusZero) {
    const std::string way = GetParam();
    // Timers tied to this object are dropped when it is destroyed at the end of the test, so none
    // can fire into a later test.
    QObject context;
    bool asked = false, acted = false;
    // A zero timer first runs inside Project2Main's event loop, and the lambda then waits for the
    // window.
    QTimer::singleShot(0, &context, [&] {
        // A failed ASSERT here leaves only the lambda, so acted stays false and the last check
        // reports it.
        ASSERT_TRUE(WaitFor([] { return Form1 && Form1->isVisible(); }));
        acted = true;
        // Text set without saving stands for unsaved edits; the parameter then picks the way out.
        Form1->Memo1->Text = "edited, never saved";
        if (way == "exit button") QTest::mouseClick(Form1->SpeedButton4, Qt::LeftButton);
        else if (way == "close box") Form1->windowHandle()->close();
        else QTest::keyClick(Form1->Memo1, Qt::Key_F4, Qt::AltModifier);
    });
    // A box here would mean a question about the edits.
    QTimer::singleShot(200, &context, [&] { asked = QApplication::activeModalWidget() != nullptr; });
    // The backstop quits the loop after 15 s, so a window that will not close fails on the elapsed
    // time instead of hanging the run.
    QTimer::singleShot(15000, &context, [] { QCoreApplication::quit(); }); // safety
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(Project2Main(1, kNoArguments), 0);
    // The limit is below the 15 s backstop, so a quit caused by the backstop fails this check.
    EXPECT_LT(clock.elapsed(), 14000) << "the window did not close";
    // Form1 is null once the entry returns.
    EXPECT_EQ(Form1, nullptr); // the window went with the application
    EXPECT_FALSE(asked);
    EXPECT_TRUE(acted); // the loop ended because of the action, not before it
}

// Test names must be alphanumeric, so parameters with spaces or "+" are mapped to plain names.
INSTANTIATE_TEST_SUITE_P(Ways, ExitTest, ::testing::Values("exit button", "close box", "Alt+F4"),
                         [](const auto& info) { return std::string(info.param) == "Alt+F4" ? "AltF4"
                                                       : std::string(info.param) == "close box" ? "CloseBox"
                                                                                                : "ExitButton"; });


// "quolmar FILE" through the real entry: the file opens once the window is up,
// as if chosen in the open dialog; anything but one file is refused with a box.
struct StartCase {
    const char* name;
    std::vector<std::string> arguments; // "@" stands for the temporary folder
    bool opens;
    // Expected message box texts, in order; an "@" in them is replaced by the temporary root
    // before comparing.
    std::vector<std::string> boxes;
};

class StartWithArguments : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartWithArguments, OpensAsTheOpenDialogWould) {
    const StartCase& c = GetParam();
    TempDir temp;
    const std::string file = temp.Write("src/given.c", "int f()\n{\nreturn 1;\n}\n");
    // The current folder is saved because an opened file makes its folder current (checked at
    // 431); it is restored after the run.
    const auto startDir = std::filesystem::current_path();
    std::vector<std::string> arguments {"quolmar"};
    for (std::string a : c.arguments) {
        // rfind with position 0 tests for a prefix, so only a leading "@" becomes the root.
        if (a.rfind("@", 0) == 0) a = temp.Root() + a.substr(1);
        arguments.push_back(a);
    }
    std::vector<char*> argv;
    // argv points into the strings of arguments, which must not change size or go away before
    // Project2Main returns.
    for (std::string& a : arguments) argv.push_back(a.data());
    // The terminating nullptr is not counted in argc (size − 1 when called).
    argv.push_back(nullptr);

    // It lives across the whole run, so boxes shown during start are counted in driver.boxes and
    // compared afterwards.
    ModalDriver driver;
    QObject context;
    std::string label, pane, current, cwd;
    QTimer::singleShot(0, &context, [&] {
        ASSERT_TRUE(WaitFor([] { return Form1 && Form1->isVisible(); }));
        // This waits until as many boxes as expected have appeared and none is open. The result is
        // ignored because the comparison after the run reports any shortfall.
        WaitFor([&] { return driver.boxes.size() >= c.boxes.size() && !QApplication::activeModalWidget(); }, 3000);
        // If a file should open, it gets 5 s to replace the placeholder. Otherwise 300 ms gives a
        // wrong open a chance to show before values are read.
        WaitFor([&] { return AnsiString(Form1->Label2->Caption) != "......"; }, c.opens ? 5000 : 300);
        // Values are copied inside the loop because Form1 is gone once Project2Main returns.
        label = AnsiString(Form1->Label2->Caption);
        pane = AnsiString(Form1->Memo1->Text);
        current = Form1->OpenDialog1->GetFileName();
        cwd = std::filesystem::current_path().string();
        // Closing the form ends the loop, and the entry then returns.
        Form1->Close();
    });
    QTimer::singleShot(20000, &context, [] { QCoreApplication::quit(); }); // safety
    EXPECT_EQ(Project2Main(int(argv.size()) - 1, argv.data()), 0);
    // This re-initialises the application with no arguments so that later windows in this process
    // do not reopen the file.
    Application->Initialize(1, kNoArguments); // later windows start without them
    std::filesystem::current_path(startDir);

    std::vector<std::string> boxes = c.boxes;
    for (std::string& b : boxes)
        if (size_t at = b.find('@'); at != std::string::npos) b.replace(at, 1, temp.Root());
    EXPECT_EQ(driver.BoxTexts(), boxes);
    if (c.opens) {
        EXPECT_EQ(label, file);
        EXPECT_EQ(current, file);
        EXPECT_EQ(cwd, temp.Path("src"));
        // The file's LF lines come back with CR LF, and the body line is indented by four spaces.
        EXPECT_NE(pane.find("int f()\r\n{\r\n    return 1;\r\n}\r\n"), std::string::npos);
    } else {
        // A refusal leaves label, pane, dialog and folder as they were at start.
        EXPECT_EQ(label, "......");
        EXPECT_EQ(pane, kHelpText);
        EXPECT_EQ(current, "");
        EXPECT_EQ(cwd, startDir.string());
    }
}

// "--" ends the options, so a name after it is a file; two names after it are still refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartWithArguments,
    ::testing::Values(StartCase {"OneFile", {"@/src/given.c"}, true, {}},
                      StartCase {"NoArguments", {}, false, {}},
                      StartCase {"TwoFiles", {"@/src/given.c", "@/src/given.c"}, false, {"一次只能打开一个程序文件！"}},
                      StartCase {"AFolder", {"@/src"}, false, {"这是文件夹，不是程序文件：\n@/src"}},
                      StartCase {"AfterDashDash", {"--", "@/src/given.c"}, true, {}},
                      StartCase {"DashDashThenTwo", {"--", "@/src/given.c", "@/src/given.c"}, false,
                                 {"一次只能打开一个程序文件！"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A relative name is taken from the folder the program started in; a missing
// file becomes the open file and fails to load, as with the dialog.
TEST(StartWithArguments, RelativeAndMissingNames) {
    TempDir temp;
    temp.Write("src/given.c", "x;\n");
    const auto startDir = std::filesystem::current_path();
    // A relative argument is resolved against the current folder when the program starts, so the
    // temporary root is made current.
    std::filesystem::current_path(temp.Root());
    struct Case {
        std::string argument, fileName;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"src/given.c", temp.Path("src/given.c"), {}},
        {"./src/../src/missing.c", temp.Path("src/missing.c"), {"Cannot open file " + temp.Path("src/missing.c") + "."}},
    };
    for (const Case& c : cases) {
        // This is reset on each pass, because an opened file changes the current folder.
        std::filesystem::current_path(temp.Root());
        std::string program = "quolmar", argument = c.argument;
        char* argv[] = {program.data(), argument.data(), nullptr};
        ModalDriver driver;
        QObject context;
        std::string current;
        QTimer::singleShot(0, &context, [&] {
            ASSERT_TRUE(WaitFor([] { return Form1 && Form1->isVisible(); }));
            // The wait is on the file name, because a missing file still becomes the open file
            // before loading fails.
            WaitFor([&] { return !Form1->OpenDialog1->GetFileName().empty(); }, 5000);
            WaitFor([&] { return driver.boxes.size() >= c.boxes.size() && !QApplication::activeModalWidget(); }, 3000);
            current = Form1->OpenDialog1->GetFileName();
            Form1->Close();
        });
        EXPECT_EQ(Project2Main(2, argv), 0);
        Application->Initialize(1, kNoArguments);
        EXPECT_EQ(current, c.fileName);
        EXPECT_EQ(driver.BoxTexts(), c.boxes);
    }
    // Restored so that other tests run in the folder they started in.
    std::filesystem::current_path(startDir);
}

// --help and --version answer on standard output, an unknown option is a usage
// error on standard error; none of them starts the window. "--" ends options.
TEST(CommandLine, OptionsAnswerWithoutAWindow) {
    struct Case {
        std::vector<std::string> arguments;
        std::optional<int> status; // nothing: the window starts
        const char* out;           // the start of standard output
        const char* err;           // the start of standard error
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: quolmar [--] [FILE]\n", ""},
        {{"-h"}, 0, "Usage: quolmar [--] [FILE]\n", ""},
        {{"--version"}, 0, "quolmar 1.0.0\n", ""},
        {{"-V", "f.c"}, 0, "quolmar 1.0.0\n", ""},
        {{"f.c", "--help"}, 0, "Usage:", ""},
        {{"--bogus"}, 2, "", "quolmar: unknown option '--bogus'\n"},
        {{"-x", "f.c"}, 2, "", "quolmar: unknown option '-x'\n"},
        {{"--", "--help"}, std::nullopt, "", ""},
        {{"-"}, std::nullopt, "", ""},
        {{"f.c"}, std::nullopt, "", ""},
        {{}, std::nullopt, "", ""},
    };
    for (const Case& c : cases) {
        // argv[0] is a full path, yet the expected texts begin with the bare program name.
        std::vector<std::string> arguments {"/usr/bin/quolmar"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE(::testing::PrintToString(arguments));
        std::vector<char*> argv;
        for (std::string& a : arguments) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        // A value means exit with that status; nullopt means the window starts.
        const std::optional<int> status = CommandLine(int(argv.size()) - 1, argv.data());
        const std::string out = ::testing::internal::GetCapturedStdout();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status);
        // substr cuts the output to the length of the expected start, so only that start is
        // compared; shorter output fails.
        EXPECT_EQ(out.substr(0, std::strlen(c.out)), c.out);
        EXPECT_EQ(err.substr(0, std::strlen(c.err)), c.err);
        // An empty expected start matches any output, so emptiness is checked in full here.
        if (!*c.out) {
            EXPECT_EQ(out, "");
        }
        // The same full check applies to standard error.
        if (!*c.err) {
            EXPECT_EQ(err, "");
        }
    }
    // The entry itself: --help ends it with 0 before any window is made.
    std::string program = "quolmar", help = "--help";
    char* argv[] = {program.data(), help.data(), nullptr};
    ::testing::internal::CaptureStdout();
    // --help returns 0 from the entry itself.
    EXPECT_EQ(Project2Main(2, argv), 0);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("--version"), std::string::npos);
    // Form1 is still null, so no window was created.
    EXPECT_EQ(Form1, nullptr);
}

} // namespace
