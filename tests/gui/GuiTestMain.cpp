// Window tests run offscreen unless told otherwise, on one QApplication.
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The offscreen platform complains about every font it cannot shape with.
    ::setenv("QT_LOGGING_RULES", "qt.qpa.fonts.warning=false;qt.qpa.fonts=false", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
