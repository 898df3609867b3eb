/*
 * Builds a static 3-D search structure in three passes: a hash table merges bit-identical
 * positions into nodes, a prefix sum gives each node a contiguous run of original indices in
 * indices_, and nth_element rearranges nodes_ in place into an implicit median-split tree.
 * findInBox then walks that tree, skipping halves the box cannot reach.
 */
#include "mesh/PositionTree.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace tarnwick {

namespace {

bool isNaN(const Vec3& v) { return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z); }

// Compared as bits, so 0 and -0 make separate nodes though they are equal as floats.
bool sameBits(const float* a, const Vec3& b) {
    return std::bit_cast<uint32_t>(a[0]) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a[1]) == std::bit_cast<uint32_t>(b.y) &&
           std::bit_cast<uint32_t>(a[2]) == std::bit_cast<uint32_t>(b.z);
}

uint32_t hashBits(const Vec3& v) {
    return std::bit_cast<uint32_t>(v.x) * 0x9E3779B1u ^ std::bit_cast<uint32_t>(v.y) * 0x85EBCA77u ^
           std::bit_cast<uint32_t>(v.z) * 0xC2B2AE3Du;
}

}  // namespace

PositionTree::PositionTree(std::span<const Vec3> positions) {
    // Merge bit-identical positions with an open-addressing table of node
    // numbers, at most half full.
    size_t capacity = 16;
    while (capacity < 2 * positions.size()) capacity *= 2;
    std::vector<int32_t> slots(capacity, -1);
    std::vector<int32_t> nodeOf(positions.size(), -1);
    for (size_t i = 0; i < positions.size(); ++i) {
        const Vec3& p = positions[i];
        if (isNaN(p)) continue;
        size_t slot = hashBits(p) & (capacity - 1);
        // Linear probing stops at an empty slot or at the node with these exact bits.
        while (slots[slot] >= 0 && !sameBits(nodes_[size_t(slots[slot])].coordinates, p)) {
            slot = (slot + 1) & (capacity - 1);
        }
        if (slots[slot] < 0) {
            slots[slot] = int32_t(nodes_.size());
            nodes_.push_back({{p.x, p.y, p.z}, 0, 0});
        }
        nodeOf[i] = slots[slot];
        ++nodes_[size_t(slots[slot])].count;
    }
    // Prefix sum: counts 2, 1, 3 give runs starting at 0, 2, 3; count is reset and reused as the
    // fill cursor below.
    int32_t first = 0;
    for (Node& node : nodes_) {
        node.first = first;
        first += node.count;
        node.count = 0;
    }
    // first now equals the number of positions that are not NaN.
    indices_.resize(size_t(first));
    for (size_t i = 0; i < positions.size(); ++i) {
        if (nodeOf[i] < 0) continue;
        Node& node = nodes_[size_t(nodeOf[i])];
        indices_[size_t(node.first + node.count++)] = int32_t(i);
    }
    // build only reorders nodes; each carries its first and count, so the runs in indices_ stay
    // valid.
    build(0, nodes_.size(), 0);
}

void PositionTree::build(size_t begin, size_t end, int axis) {
    // Recurses into the lower half and loops on the upper one, so the stack
    // depth stays logarithmic.
    while (end - begin > 1) {
        size_t middle = begin + (end - begin) / 2;
        std::nth_element(nodes_.begin() + ptrdiff_t(begin), nodes_.begin() + ptrdiff_t(middle),
                         nodes_.begin() + ptrdiff_t(end), [axis](const Node& a, const Node& b) {
                             return a.coordinates[axis] < b.coordinates[axis];
                         });
        int next = axis == 2 ? 0 : axis + 1;
        build(begin, middle, next);
        begin = middle + 1;
        axis = next;
    }
}

void PositionTree::findInBox(Vec3 minimum, Vec3 maximum, std::vector<int32_t>& found) const {
    const float low[3] = {minimum.x, minimum.y, minimum.z};
    const float high[3] = {maximum.x, maximum.y, maximum.z};
    search(0, nodes_.size(), 0, low, high, found);
}

void PositionTree::search(size_t begin, size_t end, int axis, const float* low, const float* high,
                          std::vector<int32_t>& found) const {
    while (begin < end) {
        const size_t middle = begin + (end - begin) / 2;
        const Node& node = nodes_[middle];
        const float* c = node.coordinates;
        if (low[0] <= c[0] && c[0] <= high[0] && low[1] <= c[1] && c[1] <= high[1] && low[2] <= c[2] &&
            c[2] <= high[2]) {
            found.insert(found.end(), indices_.begin() + node.first, indices_.begin() + node.first + node.count);
        }
        const float split = c[axis];
        // Both tests are inclusive because nodes equal to the split may sit on either side of it.
        const bool lower = split >= low[axis];
        const bool upper = high[axis] >= split;
        const int next = axis == 2 ? 0 : axis + 1;
        if (lower && upper) {
            search(begin, middle, next, low, high, found);
            begin = middle + 1;
        } else if (lower) {
            end = middle;
        } else if (upper) {
            begin = middle + 1;
        } else {
            // Reached when low exceeds high on this axis or a bound is NaN.
            return;
        }
        axis = next;
    }
}

}  // namespace tarnwick
