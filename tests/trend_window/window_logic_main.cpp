#include <QApplication>
#include <gtest/gtest.h>

// The drawing and the widget's logic need a QApplication but no screen.
int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
