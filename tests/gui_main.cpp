// Entry point of the widget tests: one QApplication for all of them.

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    // Without a display the tests still run; an explicit choice is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
