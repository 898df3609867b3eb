// BodySnapshot: a BodyRing as it stood at one simulation time, kept so that
// playback can seek without simulating again from the start.
#pragma once

#include "base/Matrix4.h"
#include "base/Vec.h"
#include "physics/BodyRing.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarnwick {

// What a step changes in a body. The shape (mass, box, body inertia, the
// modes) is set at reset and stays until the next reset, which drops every
// snapshot, so a snapshot need not hold it; the world inertia matrices are
// written by a step before it reads them.
struct BodyMotion {
    Vec3 position;
    Vec3 velocity;
    Vec3 angularMomentum;
    Vec3 angularVelocity;
    // The 3 x 3 block of the orientation, column by column.
    float orientation[9];
    Matrix4 worldTransform;
    Matrix4 initialTransform;
};

// Only the live bodies are kept, oldest first, with their birth times: a
// ring of 5,000 slots kept once a second over a three-minute show would
// otherwise take more than half a gigabyte.
struct BodySnapshot {
    float time = 0;
    int32_t head = 0;
    int32_t tail = 0;
    EmitterState remembered;
    std::vector<BodyMotion> bodies;
    std::vector<float> birthTimes;
    // Where each live body stood when the step that led here began, which
    // fields that read the previous step (BoidSwarm's neighbours) need to go
    // on; empty for a snapshot taken before the first step.
    std::vector<Vec3> stepStartPositions;

    // Memory held, header and arrays.
    size_t bytes() const;
};

// afterStep says whether ring has stepped since its reset.
BodySnapshot takeSnapshot(const BodyRing& ring, float time, bool afterStep);
// Puts the live bodies back in both body arrays of ring, whose slots must
// still hold the shapes they had when the snapshot was taken. Slots that were
// not live keep whatever they hold: nothing reads them before an emission
// sets them up again.
void restoreSnapshot(const BodySnapshot& snapshot, BodyRing& ring);
// Hands field what it carried from the snapshot's step into the next, after
// restoreSnapshot, so the steps from there match those of an unbroken run.
void resumeFields(const BodySnapshot& snapshot, const BodyRing& ring, PhysicsOperator& field);

}  // namespace tarnwick
