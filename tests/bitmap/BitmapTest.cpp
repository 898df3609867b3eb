// Tests of Bitmap memory: pixels exist only once used, a budget is charged
// for every size confirmed, and a size it refuses leaves an empty bitmap.
#include "bitmap/Bitmap.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(Bitmap, PixelsStartAsConstructedOrResizedWhenFirstUsed) {
    Bitmap fresh(2, 1);
    EXPECT_EQ(fresh.pixels()[1], (Pixel{0, 0, 0, 0}));
    Bitmap resized(2, 1);
    resized.resize({1, 3});
    EXPECT_EQ(resized.at(0, 2), (Pixel{0, 0, 0, 255}));
    Bitmap filled(2, 2);
    filled.fill(Pixel{255, 0, 0, 255});
    EXPECT_EQ(filled.at(1, 1), (Pixel{255, 0, 0, 255}));
    // The same size keeps what was written.
    filled.at(0, 0) = Pixel{1, 2, 3, 4};
    filled.resize({2, 2});
    EXPECT_EQ(filled.at(0, 0), (Pixel{1, 2, 3, 4}));
}

TEST(Bitmap, ABudgetIsChargedForConfirmedSizesAndRefusesWhatDoesNotFit) {
    MemoryBudget budget(100);
    {
        Bitmap first(4, 4);
        first.useBudget(&budget);
        // Constructed, not yet confirmed: nothing is held.
        EXPECT_EQ(budget.held(), 0);
        first.resize({4, 4});
        EXPECT_EQ(budget.held(), 64);
        first.resize({2, 2});
        EXPECT_EQ(budget.held(), 16);

        Bitmap second(3, 3);
        second.useBudget(&budget);
        second.resize({5, 5});
        // 16 + 100 bytes do not fit in 100.
        EXPECT_EQ(second.size(), (BitmapSize{0, 0}));
        EXPECT_EQ(second.pixelCount(), 0);
        EXPECT_EQ(budget.firstRefused(), &second);
        EXPECT_EQ(budget.refusedBytes(), 100);
        second.resize({3, 3});
        EXPECT_EQ(budget.held(), 16 + 36);
    }
    // Bitmaps give back what they held as they go.
    EXPECT_EQ(budget.held(), 0);
}

}  // namespace
}  // namespace tarnwick
