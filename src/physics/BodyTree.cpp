/*
 * Keeps body pointers keyed by position in an unsorted vector and sorts it by x only on the first
 * box query after an insertion. A query bisects to the first x at or above the lower bound, scans
 * until x passes the upper bound and filters y and z.
 */
#include "physics/BodyTree.h"

#include <algorithm>
#include <cmath>

namespace tarnwick {

void BodyTree::insert(Vec3 position, const RigidBody* body) {
    // A NaN key lies in no box and would break the ordering of the sort.
    if (std::isnan(position.x) || std::isnan(position.y) || std::isnan(position.z)) return;
    entries_.push_back({position, body});
    sorted_ = false;
}

void BodyTree::clear() {
    entries_.clear();
    sorted_ = true;
}

void BodyTree::findInBox(Vec3 minimum, Vec3 maximum, std::vector<const RigidBody*>& found) {
    if (!sorted_) {
        std::sort(entries_.begin(), entries_.end(),
                  [](const Entry& a, const Entry& b) { return a.position.x < b.position.x; });
        // The order holds until the next insert; clear leaves nothing to sort.
        sorted_ = true;
    }
    // This is the first entry whose x is not below minimum.x.
    auto first = std::lower_bound(entries_.begin(), entries_.end(), minimum.x,
                                  [](const Entry& entry, float x) { return entry.position.x < x; });
    for (auto it = first; it != entries_.end() && it->position.x <= maximum.x; ++it) {
        Vec3 p = it->position;
        if (p.y >= minimum.y && p.y <= maximum.y && p.z >= minimum.z && p.z <= maximum.z) found.push_back(it->body);
    }
}

}  // namespace tarnwick
