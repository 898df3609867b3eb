/*
 * Pins down DynArray's growth, insertion, removal, copy and move behaviour on int32 elements. The
 * expected capacities agree with a count in bytes: a new array reports 128 and takes 31 elements
 * (124 bytes) before the 32nd, which would fill it, doubles it to 256; a 100-element bulk append
 * (400 bytes) doubles 128 twice to 512; an array built from 3 elements reports 24, twice its 12
 * bytes. Copies keep that capacity, and moves hand over the storage pointer itself.
 */
#include "base/DynArray.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tarnwick {
namespace {

// Copies the elements through begin and end so a whole array compares with one EXPECT_EQ.
std::vector<int32_t> contents(const DynArray<int32_t>& array) {
    return std::vector<int32_t>(array.begin(), array.end());
}

TEST(DynArray, NewArrayHolds31ElementsBeforeDoubling) {
    DynArray<int32_t> array;
    EXPECT_EQ(array.capacity(), 128);
    for (int32_t i = 0; i < 31; ++i) array.append(i);
    EXPECT_EQ(array.capacity(), 128);
    array.append(31);
    EXPECT_EQ(array.capacity(), 256);
    for (int32_t i = 0; i < 32; ++i) EXPECT_EQ(array[i], i);
}

TEST(DynArray, BulkAppendDoublesUntilElementsFit) {
    std::vector<int32_t> source(100, 7);
    DynArray<int32_t> array;
    array.append(source.data(), 100);
    EXPECT_EQ(array.capacity(), 512);
    EXPECT_EQ(array.size(), 100);
}

TEST(DynArray, InsertAtPositionsKeepsOrder) {
    struct Case {
        const char* name;
        int32_t position;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {"front", 0, {9, 1, 2}},
        {"middle", 1, {1, 9, 2}},
        {"end", 2, {1, 2, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DynArray<int32_t> array;
        array.append(1);
        array.append(2);
        array.insert(9, c.position);
        EXPECT_EQ(contents(array), c.expected);
    }
}

// 31 elements plus a 3-element block at position 1 make 34 (136 bytes), past 128; the old tail
// 1..30 must move up by 3 in the new storage, leaving 30 at index 33.
TEST(DynArray, InsertAcrossGrowthMovesTail) {
    DynArray<int32_t> array;
    for (int32_t i = 0; i < 31; ++i) array.append(i);
    const int32_t block[3] = {-1, -2, -3};
    array.insert(block, 3, 1);
    ASSERT_EQ(array.size(), 34);
    EXPECT_EQ(array.capacity(), 256);
    EXPECT_EQ(array[0], 0);
    EXPECT_EQ(array[1], -1);
    EXPECT_EQ(array[3], -3);
    EXPECT_EQ(array[4], 1);
    EXPECT_EQ(array[33], 30);
}

TEST(DynArray, AppendingOwnElementSurvivesGrowth) {
    DynArray<int32_t> array;
    for (int32_t i = 0; i < 31; ++i) array.append(i + 100);
    // array[5] refers into the storage that this growing append replaces, yet 105 must still
    // arrive at index 31.
    array.append(array[5]);
    EXPECT_EQ(array[31], 105);
}

TEST(DynArray, RemoveAtAndClear) {
    DynArray<int32_t> array;
    for (int32_t i = 0; i < 5; ++i) array.append(i);
    array.removeAt(4);
    EXPECT_EQ(contents(array), (std::vector<int32_t>{0, 1, 2, 3}));
    array.removeAt(1);
    EXPECT_EQ(contents(array), (std::vector<int32_t>{0, 2, 3}));

    // clear keeps the storage: the next append reuses the same pointer and the capacity stays 128.
    const int32_t* storage = array.data();
    array.clear();
    EXPECT_EQ(array.size(), 0);
    array.append(42);
    EXPECT_EQ(array.data(), storage);
    EXPECT_EQ(array.capacity(), 128);
}

TEST(DynArray, CopiesAreDeepAndKeepCapacity) {
    const int32_t source[3] = {4, 5, 6};
    DynArray<int32_t> original(3, source);
    EXPECT_EQ(original.capacity(), 24);

    DynArray<int32_t> copy(original);
    copy[0] = 40;
    EXPECT_EQ(original[0], 4);
    EXPECT_EQ(copy.capacity(), 24);

    DynArray<int32_t> assigned;
    assigned = original;
    // Self-assignment must leave contents and capacity intact.
    assigned = assigned;
    EXPECT_EQ(contents(assigned), (std::vector<int32_t>{4, 5, 6}));
    EXPECT_EQ(assigned.capacity(), 24);
}

// A move hands over the storage itself, and the source stays usable.
TEST(DynArray, MovesTakeTheStorageAndLeaveTheSourceEmpty) {
    struct Case {
        const char* name;
        DynArray<int32_t> (*move)(DynArray<int32_t>& source);
    };
    const Case cases[] = {
        {"construction", [](DynArray<int32_t>& source) { return DynArray<int32_t>(std::move(source)); }},
        {"assignment",
         [](DynArray<int32_t>& source) {
             // target holds storage of its own before the move assignment replaces it.
             DynArray<int32_t> target;
             target.append(99);
             target = std::move(source);
             return target;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t values[3] = {4, 5, 6};
        DynArray<int32_t> source(3, values);
        const int32_t* storage = source.data();

        DynArray<int32_t> moved = c.move(source);
        EXPECT_EQ(moved.data(), storage);
        EXPECT_EQ(contents(moved), (std::vector<int32_t>{4, 5, 6}));
        EXPECT_EQ(moved.capacity(), 24);

        // The moved-from array is empty yet must take 40 appends, past the default 128 bytes, so
        // it can still grow.
        EXPECT_TRUE(source.empty());
        for (int32_t i = 0; i < 40; ++i) source.append(i);
        EXPECT_EQ(source.size(), 40);
        EXPECT_EQ(source[39], 39);
    }
}

TEST(DynArray, EmptySourceStillGrows) {
    // Zero elements and a null pointer: appends must still find room.
    DynArray<int32_t> array(0, nullptr);
    for (int32_t i = 0; i < 40; ++i) array.append(i);
    EXPECT_EQ(array.size(), 40);
}

}  // namespace
}  // namespace tarnwick
