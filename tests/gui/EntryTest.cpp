// The program entry when building the window fails, and when FormCreate does.
#include "ModalDriver.h"
#include "Unit1.h"

#include <QTimer>
#include <gtest/gtest.h>

int Project2Main(int argc, char** argv);
namespace {
char kProgram[] = "quolmar";
// The array ends in nullptr as argv does, and RunEntry passes argc as 1, so the program sees only
// its own name.
char* kNoArguments[] = {kProgram, nullptr};
} // namespace

TForm1* Form1 = nullptr;
namespace {
TForm1* seenDuringConstruction = nullptr;
}

TForm1::TForm1(TApplication* Owner) : TForm(Owner) {
    // Form1 is recorded on entry, so the test can tell whether it was already set before the
    // constructor body ran.
    seenDuringConstruction = Form1;
    // The hook is set before either throw, so FormCreate can only fail after construction has
    // completed and createdFully is true.
    OnCreate = [this](TObject* s) { FormCreate(s); };
    if (fault == FormFault::ConstructorThrowsException) throw EFOpenError("/res/form", 2);
    if (fault == FormFault::ConstructorThrowsOther) throw 7;
    createdFully = true;
}

void TForm1::FormCreate(TObject*) {
    if (fault == FormFault::FormCreateThrows) throw EConvertError("'x' is not a valid integer value");
}

void TForm1::showEvent(QShowEvent* event) {
    // Counting each show lets the tests check that a failed construction never shows the window
    // (0) and a run that goes on shows it once.
    ++shown;
    TForm::showEvent(event);
    // Close it again once the boxes are gone, so that Run returns.
    QTimer::singleShot(50, this, [this] { Close(); });
}

namespace {

struct Outcome {
    int status;
    std::vector<std::string> boxes;
    std::vector<QMessageBox::Icon> icons;
};

Outcome RunEntry(FormFault fault) {
    // These are static and outlive each test, so every run resets them first.
    TForm1::fault = fault;
    TForm1::shown = 0;
    TForm1::createdFully = false;
    seenDuringConstruction = nullptr;
    // The driver exists before the entry runs and is read after it returns, so it holds every box
    // the run raised.
    ModalDriver driver;
    Outcome outcome;
    outcome.status = Project2Main(1, kNoArguments);
    outcome.boxes = driver.BoxTexts();
    for (const SeenBox& b : driver.boxes) outcome.icons.push_back(b.icon);
    return outcome;
}

TEST(Entry, ConstructionFailureShowsOneStopBoxAndNoWindow) {
    const Outcome o = RunEntry(FormFault::ConstructorThrowsException);
    EXPECT_EQ(o.status, 0);
    // The box text is the exception's message with a period appended: "Cannot open file /res/form"
    // becomes "Cannot open file /res/form.".
    EXPECT_EQ(o.boxes, std::vector<std::string> {"Cannot open file /res/form."});
    EXPECT_EQ(o.icons, std::vector<QMessageBox::Icon> {QMessageBox::Critical});
    EXPECT_EQ(TForm1::shown, 0);
    EXPECT_NE(seenDuringConstruction, nullptr); // Form1 was set before the constructor ran
    EXPECT_EQ(Form1, nullptr);                  // and reset when it failed
}

TEST(Entry, AnyOtherFailureShowsAnEmptyStopBox) {
    const Outcome o = RunEntry(FormFault::ConstructorThrowsOther);
    EXPECT_EQ(o.status, 0);
    // A thrown int carries no message, so the stop box is empty.
    EXPECT_EQ(o.boxes, std::vector<std::string> {""});
    EXPECT_EQ(o.icons, std::vector<QMessageBox::Icon> {QMessageBox::Critical});
    EXPECT_EQ(TForm1::shown, 0);
}

TEST(Entry, FailureInFormCreateIsShownAndTheWindowStillRuns) {
    const Outcome o = RunEntry(FormFault::FormCreateThrows);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.boxes, std::vector<std::string> {"'x' is not a valid integer value."});
    EXPECT_TRUE(TForm1::createdFully);
    EXPECT_EQ(TForm1::shown, 1);
}

TEST(Entry, NormalRunReturnsZero) {
    const Outcome o = RunEntry(FormFault::None);
    EXPECT_EQ(o.status, 0);
    EXPECT_TRUE(o.boxes.empty());
    EXPECT_EQ(TForm1::shown, 1);
}

} // namespace
