// Monitor tests run inside a QApplication: the monitor is a window.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QApplication>

#include "res/Resources.h"

int main(int argc, char** argv)
{
    // Test discovery runs the binary without the test environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The monitor paints the program's placeholder picture.
    RegisterResources();
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
