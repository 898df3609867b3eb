// BoidSwarm: flocking. Each body steers towards or away from its neighbours
// of the previous step and turns with them, keeping its speed.
#pragma once

#include "core/FloatOperator.h"
#include "physics/BodyTree.h"
#include "physics/PhysicsOperator.h"

#include <vector>

namespace tarnwick {

// Changes the bodies' velocities directly rather than adding forces. It
// relies on the driver calling beginStep once per step before any body of
// the step, and resetSimulation when time jumps.
class BoidSwarm final : public PhysicsOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                                                  \
    PARAM(forwardAcceleration, Float, "Speed gained along the body's own x axis per step.|units per second squared") \
    PARAM(neighbourRadius, Float, "Half size of the box in which other bodies count as neighbours.|units")           \
    PARAM(preferredDistance, Float, "Distance to the neighbours' centre the body keeps.|units")                      \
    PARAM(separation, Float, "Steering away when nearer than preferredDistance.")                                    \
    PARAM(cohesion, Float, "Steering toward the neighbours when farther than preferredDistance.")                    \
    PARAM(alignment, Float, "Steering toward the neighbours' mean heading.")
    TARNWICK_OPERATOR(68, BoidSwarm, TARNWICK_FIELDS)
    TARNWICK_INPUTS()
#undef TARNWICK_FIELDS

    void resetSimulation() override;
    void beginStep() override;
    void resumeSimulation(std::span<const SteppedBody> stepped) override;
    void applyForces(BodyState& state) override;

    // The bodies of the previous step, queried for neighbours, and those of
    // the current one, which become the previous at the next beginStep. The
    // payloads are read at query time, so the driver keeps last step's
    // bodies where they were while it steps copies of them.
    BodyTree currentTree;
    BodyTree nextTree;

private:
    void compute() override;
    struct Settings {
        float forwardAcceleration, neighbourRadius, preferredDistance, separation, cohesion, alignment;
    };

    void steer(RigidBody& body, const std::vector<const RigidBody*>& neighbours) const;

    Settings cached_ = {};
    std::vector<const RigidBody*> neighbours_;
};

}  // namespace tarnwick
