// The main of every test executable. CTest runs one process per test suite,
// so a suite whose every test skipped (a GL suite on a machine without
// off-screen OpenGL) exits with 77, which CTest reports as skipped rather
// than passed.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    const testing::UnitTest& run = *testing::UnitTest::GetInstance();
    if (result == 0 && run.successful_test_count() == 0 && run.skipped_test_count() > 0) return 77;
    return result;
}
