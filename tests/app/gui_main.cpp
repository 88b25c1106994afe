// Entry point of the widget tests: one QApplication for all of them. CTest
// puts them on the offscreen platform; run by hand, they use the display.

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    // The window remembers its geometry, folders and recent files; the tests'
    // windows keep theirs in a folder of their own, never in the user's.
    QTemporaryDir configHome;
    if (!configHome.isValid()) return 1;
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
