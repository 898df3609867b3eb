#include "scene/InstanceSnapshots.h"

#include <algorithm>
#include <cmath>

namespace tarnwick {

void InstanceSnapshots::useBudget(MemoryBudget* budget) {
    clear();
    budget_ = budget;
}

void InstanceSnapshots::clear() {
    if (budget_) budget_->give(bytes_);
    bytes_ = 0;
    bodies_.clear();
    trails_.clear();
    stepsPerSnapshot_ = STEPS_PER_SNAPSHOT;
}

size_t InstanceSnapshots::TrailSnapshot::bytes() const {
    return sizeof *this + (counts.capacity() + taken.capacity()) * sizeof(int32_t) +
           samples.capacity() * sizeof(TrailSample);
}

void InstanceSnapshots::thin() {
    // Every other one goes, the start's stays: snapshot k is then the one
    // taken 2k intervals after the start, and the interval doubles.
    size_t kept = 0;
    for (size_t k = 0; k < bodies_.size(); k += 2, ++kept) {
        if (kept == k) continue;
        bodies_[kept] = std::move(bodies_[k]);
        trails_[kept] = std::move(trails_[k]);
    }
    bodies_.resize(kept);
    trails_.resize(kept);
    int64_t bytes = 0;
    for (size_t k = 0; k < kept; ++k) bytes += int64_t(bodies_[k].bytes() + trails_[k].bytes());
    if (budget_) budget_->give(bytes_ - bytes);
    bytes_ = bytes;
    stepsPerSnapshot_ *= 2;
}

void InstanceSnapshots::takeIfDue(const BodyRing& ring, const std::vector<InstanceRecord>& records, float time,
                                  int32_t stepsSinceStart) {
    if (stepsSinceStart % stepsPerSnapshot_ != 0 || size_t(stepsSinceStart / stepsPerSnapshot_) != bodies_.size()) {
        return;
    }
    BodySnapshot bodies = takeSnapshot(ring, time, stepsSinceStart > 0);
    TrailSnapshot trails;
    for (int32_t j = 0, live = ring.liveCount(); j < live; ++j) {
        const InstanceRecord& record = records[size_t(ring.liveSlot(j))];
        // The newest trailLength samples are all a later frame can show.
        int32_t kept = std::min(record.trail.count(), record.trailLength);
        trails.counts.push_back(kept);
        trails.taken.push_back(record.trail.taken);
        for (int32_t k = kept - 1; k >= 0; --k) trails.samples.push_back(record.trail.newest(k));
    }
    const auto bytes = int64_t(bodies.bytes() + trails.bytes());
    if (budget_) {
        while (!budget_->take(bytes, this)) {
            // Without room even after thinning, jumps simulate from the
            // snapshots there are.
            if (bodies_.size() < 2) return;
            thin();
            // This one may no longer fall on the thinner spacing.
            if (stepsSinceStart % stepsPerSnapshot_ != 0) return;
        }
    }
    bytes_ += bytes;
    bodies_.push_back(std::move(bodies));
    trails_.push_back(std::move(trails));
}

size_t InstanceSnapshots::nearest(float start, float now) const {
    // Snapshot k was taken k intervals after the start.
    float k = std::floor((now - start) / (float(stepsPerSnapshot_) * simulationStep));
    return size_t(std::clamp(k, 0.0f, float(bodies_.size()) - 1));
}

int32_t InstanceSnapshots::restore(size_t index, BodyRing& ring, std::vector<InstanceRecord>& records) const {
    const BodySnapshot& snapshot = bodies_[index];
    restoreSnapshot(snapshot, ring);
    for (InstanceRecord& record : records) {
        record.time = snapshot.time;
        record.trail.clear();
    }
    const TrailSnapshot& trails = trails_[index];
    size_t next = 0;
    for (int32_t j = 0, live = ring.liveCount(); j < live; ++j) {
        TrailSamples& trail = records[size_t(ring.liveSlot(j))].trail;
        for (int32_t k = 0; k < trails.counts[size_t(j)]; ++k) trail.add(trails.samples[next++]);
        trail.taken = trails.taken[size_t(j)];
    }
    return int32_t(index) * stepsPerSnapshot_;
}

}  // namespace tarnwick
