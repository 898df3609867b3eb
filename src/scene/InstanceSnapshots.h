// InstanceSnapshots: an Instancer's simulation as it stood at regular steps
// from its start (the live bodies and their trails), kept within a memory
// budget so that a jump restores the nearest one and simulates only the rest.
#pragma once

#include "base/MemoryBudget.h"
#include "physics/BodyRing.h"
#include "physics/BodySnapshot.h"
#include "scene/InstanceRecord.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarnwick {

class InstanceSnapshots {
public:
    // A snapshot every this many steps (one second of show time) while the
    // budget allows; over it, every other one goes and the spacing doubles.
    static constexpr int32_t STEPS_PER_SNAPSHOT = 20;

    InstanceSnapshots() = default;
    InstanceSnapshots(const InstanceSnapshots&) = delete;
    InstanceSnapshots& operator=(const InstanceSnapshots&) = delete;
    ~InstanceSnapshots() { clear(); }

    // The budget the snapshots are charged to, shared with the project's
    // other instancers; none charges nothing. Drops what is kept.
    void useBudget(MemoryBudget* budget);
    // Drops every snapshot and goes back to the first spacing.
    void clear();

    // Keeps ring (with the trails of records) as it stands after step
    // stepsSinceStart at time, when that step is the next one due.
    void takeIfDue(const BodyRing& ring, const std::vector<InstanceRecord>& records, float time,
                   int32_t stepsSinceStart);
    // The snapshot to restore for show time now, start being the time of
    // the first one: the last one at or before now.
    size_t nearest(float start, float now) const;
    // Puts snapshot index back into ring and the trails of records; returns
    // the steps since the start it was taken at.
    int32_t restore(size_t index, BodyRing& ring, std::vector<InstanceRecord>& records) const;

    const std::vector<BodySnapshot>& bodies() const { return bodies_; }
    int32_t stepsPerSnapshot() const { return stepsPerSnapshot_; }
    int64_t bytes() const { return bytes_; }

private:
    // The trails of one snapshot's live bodies, in the same order.
    struct TrailSnapshot {
        std::vector<int32_t> counts;
        std::vector<int32_t> taken;
        std::vector<TrailSample> samples;

        size_t bytes() const;
    };

    void thin();

    std::vector<BodySnapshot> bodies_;
    std::vector<TrailSnapshot> trails_;
    int32_t stepsPerSnapshot_ = STEPS_PER_SNAPSHOT;
    MemoryBudget* budget_ = nullptr;
    int64_t bytes_ = 0;
};

}  // namespace tarnwick
