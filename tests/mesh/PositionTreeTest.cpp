// Tests of PositionTree box queries against a direct scan, over grid-ordered,
// duplicated and random positions.
#include "mesh/PositionTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace tarnwick {
namespace {

// A plain linear scan with inclusive bounds on every axis, returning indices in ascending order;
// it serves as the reference result.
std::vector<int32_t> scan(const std::vector<Vec3>& positions, Vec3 lo, Vec3 hi) {
    std::vector<int32_t> found;
    for (size_t i = 0; i < positions.size(); ++i) {
        const Vec3& p = positions[i];
        if (lo.x <= p.x && p.x <= hi.x && lo.y <= p.y && p.y <= hi.y && lo.z <= p.z && p.z <= hi.z) {
            found.push_back(int32_t(i));
        }
    }
    return found;
}

// The tree's hits are sorted so they compare directly with the scan's ascending indices.
std::vector<int32_t> query(const PositionTree& tree, Vec3 lo, Vec3 hi) {
    std::vector<int32_t> found;
    tree.findInBox(lo, hi, found);
    std::sort(found.begin(), found.end());
    return found;
}

TEST(PositionTree, FindsWhatADirectScanFinds) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1, 1);
    std::vector<Vec3> grid, scattered, repeated;
    // 12 cubed gives 1728 grid points spaced 0.25 apart; the fixed seed makes the scattered points
    // and the boxes repeat from run to run.
    for (int i = 0; i < 12; ++i) {
        for (int j = 0; j < 12; ++j) {
            for (int k = 0; k < 12; ++k) grid.push_back({i * 0.25f, j * 0.25f, k * 0.25f});
        }
    }
    for (int i = 0; i < 2000; ++i) scattered.push_back({unit(random), unit(random), unit(random)});
    // Many exact duplicates on few values, as shared mesh corners are.
    for (int i = 0; i < 1500; ++i) repeated.push_back({float(i % 3), float(i % 5), float(i % 2)});

    struct Case {
        const char* name;
        const std::vector<Vec3>& positions;
    };
    const Case cases[] = {{"grid order", grid}, {"scattered", scattered}, {"duplicates", repeated}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PositionTree tree(c.positions);
        for (int n = 0; n < 200; ++n) {
            // Boxes centred on existing positions (boundaries hit exactly)
            // and boxes of random extent.
            Vec3 centre = c.positions[size_t(n * 7) % c.positions.size()];
            // Odd n use a half-width of 0.25, equal to the grid spacing, so box faces land exactly
            // on neighbouring grid points; even n take a random half-width in [0, 1].
            float half = n % 2 ? 0.25f : std::abs(unit(random));
            Vec3 lo = {centre.x - half, centre.y - half, centre.z - half};
            Vec3 hi = {centre.x + half, centre.y + half, centre.z + half};
            ASSERT_EQ(query(tree, lo, hi), scan(c.positions, lo, hi)) << "box " << n;
        }
    }
}

TEST(PositionTree, BoundsAreInclusiveAndNaNIsNowhere) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Vec3> positions = {{0, 0, 0}, {1, 1, 1}, {nan, 0, 0}, {1, 1, 1.5f}};
    const PositionTree tree(positions);
    // (1, 1, 1.5) falls outside only on z; (1, 1, 1) on the upper corner counts as inside.
    EXPECT_EQ(query(tree, {0, 0, 0}, {1, 1, 1}), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(query(tree, {1, 1, 1}, {1, 1, 1}), (std::vector<int32_t>{1}));
    // The NaN position at index 2 is found by no box, even one spanning -9 to 9.
    EXPECT_EQ(query(tree, {-9, -9, -9}, {9, 9, 9}), (std::vector<int32_t>{0, 1, 3}));
    // A box whose low corner lies above its high corner finds nothing.
    EXPECT_TRUE(query(tree, {2, 2, 2}, {1, 1, 1}).empty());
    // A tree built from no positions answers every query with nothing.
    EXPECT_TRUE(query(PositionTree({}), {-1, -1, -1}, {1, 1, 1}).empty());
}

}  // namespace
}  // namespace tarnwick
