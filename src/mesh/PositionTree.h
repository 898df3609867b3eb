// PositionTree: a balanced 3-D tree over a fixed set of positions that
// answers which of them lie inside an axis-aligned box.
#pragma once

#include "base/Vec.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tarnwick {

// Built once by median splits (x at the root, then y, z, x, ...), so a query
// costs O(log n + found) whatever order the positions arrive in; grid-ordered
// input would turn a tree built by plain insertion into a list. Bit-identical
// positions share one node, as the corners of neighbouring faces do.
class PositionTree {
public:
    // Positions with a NaN coordinate are left out: they lie in no box.
    explicit PositionTree(std::span<const Vec3> positions);

    // Appends to found the index, within the construction span, of every
    // position p with minimum <= p <= maximum on each axis (bounds inclusive),
    // in no particular order.
    void findInBox(Vec3 minimum, Vec3 maximum, std::vector<int32_t>& found) const;

private:
    // Coordinates by axis number, so the split axis is an index rather than
    // a branch in the hot comparisons. The node's positions are
    // indices_[first .. first + count).
    struct Node {
        float coordinates[3];
        int32_t first;
        int32_t count;
    };

    void build(size_t begin, size_t end, int axis);
    void search(size_t begin, size_t end, int axis, const float* low, const float* high,
                std::vector<int32_t>& found) const;

    // Implicit tree: the node of a range [begin, end) sits at its middle, the
    // lower half before it holds coordinates <= its own on the range's axis,
    // the upper half after it coordinates >= its own.
    std::vector<Node> nodes_;
    std::vector<int32_t> indices_;
};

}  // namespace tarnwick
