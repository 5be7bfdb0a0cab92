#include <QApplication>
#include <gtest/gtest.h>

// The drawing, the widget's logic and reading exported images need a
// QApplication but no screen of their own. The platform is chosen by argument,
// not by the environment, which the programs under test inherit.
int main(int argc, char* argv[])
{
    testing::InitGoogleTest(&argc, argv);
    char name[] = "trend_window_test";
    char platform_option[] = "-platform";
    char platform[] = "offscreen";
    char* qt_argv[] = {name, platform_option, platform, nullptr};
    int qt_argc = 3;
    QApplication application(qt_argc, qt_argv);
    return RUN_ALL_TESTS();
}
