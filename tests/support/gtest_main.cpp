// GoogleTest entry with a QApplication (offscreen) and isolated user folders. A run in
// which every test passed but some were skipped ends with exit code 77, which ctest
// reports as skipped rather than passed.
#include "test_support.h"

#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    test_support::isolate_user_folders();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!test_support::fixtures_present() && qEnvironmentVariableIntValue("TRACTO_REQUIRE_FIXTURES") == 1) {
        std::fprintf(stderr, "TRACTO_REQUIRE_FIXTURES is set, but the fixture folder %s is missing.\n",
                     qPrintable(test_support::fixtures_folder()));
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    const int skipped = ::testing::UnitTest::GetInstance()->skipped_test_count();
    if (result == 0 && skipped > 0) {
        std::fprintf(stderr, "%d tests skipped\n", skipped);
        return test_support::skipped_exit_code;
    }
    return result;
}
