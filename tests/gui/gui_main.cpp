#include <QApplication>
#include <cstring>
#include <gtest/gtest.h>

#include "app/core/float_environment.h"

int main(int argc, char* argv[])
{
    // Listing the tests happens at build time, where there is no display.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) {
            ::testing::InitGoogleTest(&argc, argv);
            return RUN_ALL_TESTS();
        }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("oscarel"));
    if (!Mask_Floating_Point_Traps())
        return 1;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
