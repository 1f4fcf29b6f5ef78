#pragma once
// The main window as the program creates it, and what the window tests share.
#include "CodePage.h"
#include "ModalDriver.h"
#include "Unit1.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <iconv.h>
#include <string>

// UTF-8 to GBK, for what the program shows on a GBK system.
inline std::string ToGbk(const std::string& utf8) {
    iconv_t cd = iconv_open("GBK", "UTF-8");
    std::string out(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    char* dst = out.data();
    size_t inLeft = utf8.size(), outLeft = out.size();
    iconv(cd, &in, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

// Waits, processing events, until the condition holds or the time is up.
template <class Condition>
bool WaitFor(Condition condition, int ms = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        IndentUnit = 4;
        BodyIndent = 4;
        Application->CreateForm(Form1);
        ASSERT_NE(Form1, nullptr);
    }
    void TearDown() override {
        delete Form1; // also clears Form1
        QCoreApplication::processEvents();
    }
    void Show() {
        Form1->show();
        Form1->activateWindow();
        ASSERT_TRUE(WaitFor([] { return Form1->isActiveWindow() && QApplication::focusWidget(); }));
    }
};
