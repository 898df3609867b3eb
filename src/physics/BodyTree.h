// BodyTree: the bodies of one simulation step keyed by position, for the
// neighbour queries of flocking.
#pragma once

#include "base/Vec.h"

#include <vector>

namespace tarnwick {

class RigidBody;

// Filled once per step and queried during the next, so it sorts once, on
// the first query after an insertion, rather than keeping order on insert.
class BodyTree {
public:
    void insert(Vec3 position, const RigidBody* body);
    void clear();
    bool empty() const { return entries_.empty(); }
    // Appends every body whose key lies in minimum..maximum on each axis
    // (bounds inclusive), in no particular order.
    void findInBox(Vec3 minimum, Vec3 maximum, std::vector<const RigidBody*>& found);

private:
    struct Entry {
        Vec3 position;
        const RigidBody* body;
    };

    // Sorted by x when sorted_ is set; queries bisect the x range and test y
    // and z one by one.
    std::vector<Entry> entries_;
    bool sorted_ = true;
};

}  // namespace tarnwick
