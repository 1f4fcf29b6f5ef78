// The layer's boxes and its one guard around event handlers.
#include "SpeedButton.h"
#include "FileDialogs.h"
#include "Application.h"
#include "ModalDriver.h"

#include <QScreen>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

namespace {

// TitleOf keeps the name after the last slash, so a dot in a folder such as "a.b" is ignored, cuts
// it at its first dot and lowers every letter but the first, turning "QUOLMAR.bin.x" into
// "Quolmar".
TEST(Title, ProgramNameCutAtItsFirstDotAndLowered) {
    EXPECT_EQ(TApplication::TitleOf("/usr/bin/quolmar").toStdString(), "quolmar");
    EXPECT_EQ(TApplication::TitleOf("/opt/x/Project2.exe").toStdString(), "Project2");
    EXPECT_EQ(TApplication::TitleOf("/a.b/QUOLMAR.bin.x").toStdString(), "Quolmar");
    // The running application's title comes from the test program's own name.
    EXPECT_EQ(Application->Title().toStdString(), "gui_tests");
}

TEST(ExceptionBox, StopIconTitleAndTheFullStopRule) {
    struct Case {
        std::string message, shown;
    };
    // A full stop is added only when the last byte, compared unsigned, is above '.'; an empty
    // message stays empty.
    const Case cases[] = {
        {"", ""},
        {"Cannot open file /tmp/x", "Cannot open file /tmp/x."},
        {"ends in a stop.", "ends in a stop."},
        {"ends in a dash -", "ends in a dash -"},   // '-' sorts before '.'
        {"ends in a slash/", "ends in a slash/."},  // '/' sorts after it
        {"数据", "数据."},                          // bytes above 127 sort after '.'
    };
    for (const Case& c : cases) {
        // A fresh driver for each case keeps boxes to this case's one box, and pressing its OK
        // lets ShowException return.
        ModalDriver driver;
        const Exception e(c.message);
        Application->ShowException(&e);
        ASSERT_EQ(driver.boxes.size(), 1u);
        EXPECT_EQ(driver.boxes[0].text, c.shown);
        EXPECT_EQ(driver.boxes[0].title, "gui_tests");
        EXPECT_EQ(driver.boxes[0].icon, QMessageBox::Critical);
        EXPECT_EQ(driver.boxes[0].buttons, 1);
    }
}

TEST(MessageBoxes, PlainBoxesHaveNoIconAndOneButton) {
    ModalDriver driver;
    // MessageBox takes the text first, then the title; ShowMessage uses the application title.
    Application->MessageBox(QString::fromUtf8("程序文件没打开！"), QString::fromUtf8("系统信息"));
    ShowMessage(QString::fromUtf8("数据输入错误"));
    ASSERT_EQ(driver.boxes.size(), 2u);
    EXPECT_EQ(driver.boxes[0].title, "系统信息");
    EXPECT_EQ(driver.boxes[0].text, "程序文件没打开！");
    EXPECT_EQ(driver.boxes[1].title, "gui_tests");
    EXPECT_EQ(driver.boxes[1].text, "数据输入错误");
    for (const SeenBox& box : driver.boxes) {
        EXPECT_EQ(box.icon, QMessageBox::NoIcon);
        EXPECT_EQ(box.buttons, 1);
    }
    // The box is expected within 40 pixels of the primary screen's centre, counting x and y
    // distance together.
    const QPoint screenCentre = QGuiApplication::primaryScreen()->geometry().center();
    EXPECT_LE((driver.boxes[1].centre - screenCentre).manhattanLength(), 40);
}

// What escapes a handler is shown, and the program goes on handling events.
TEST(EventGuard, EscapingExceptionsAreShownAndTheLoopGoesOn) {
    TSpeedButton button;
    int clicks = 0;
    // Each of the first four clicks throws a different kind of value; the fifth returns normally,
    // so reaching five clicks shows the loop survived.
    button.OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, &button);
        switch (++clicks) {
        case 1: throw EFOpenError("/no/such/file", 2);
        case 2: throw std::bad_alloc();
        case 3: throw std::runtime_error("a standard error");
        case 4: throw 42;
        default: break;
        }
    };
    ModalDriver driver;
    for (int i = 0; i < 5; ++i) QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 5);
    // The out-of-memory error gets a fixed Chinese text, a thrown int gets an empty one, and the
    // two message texts get the stop rule.
    EXPECT_EQ(driver.BoxTexts(), (std::vector<std::string> {"Cannot open file /no/such/file.", "内存不足，这项操作没有完成。",
                                                            "a standard error.", ""}));
    for (const SeenBox& box : driver.boxes) EXPECT_EQ(box.icon, QMessageBox::Critical);
}

} // namespace
