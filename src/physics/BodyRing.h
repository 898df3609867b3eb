// BodyRing: the bodies an instancing node simulates, as a ring of slots that
// an emitter fills over time (or that all live at once, for shattering),
// with the emission and the stepping of one simulation step.
#pragma once

#include "base/Assert.h"
#include "physics/EmitOperator.h"
#include "physics/PhysicsOperator.h"
#include "physics/RigidBody.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tarnwick {

// Capacities come from the stream; beyond this the ring is clamped.
inline constexpr int32_t MAX_RING_SLOTS = 65536;

class BodyRing {
public:
    // A slot count below 1 gives an empty ring that never emits or steps.
    // Emission rings start empty; the others have every slot alive.
    BodyRing(int32_t slots, bool emission);

    int32_t size() const { return int32_t(current.size()); }
    // An emission ring of n slots keeps at most n - 1 alive: the slot at the
    // tail is always free.
    int32_t liveCount() const;
    // The j-th live slot, oldest first.
    int32_t liveSlot(int32_t j) const {
        TARNWICK_ASSERT(size() > 0, "an empty ring has no live slots");
        return (head + j) % size();
    }

    // After the bodies of the slots were set up at t0: both arrays agree,
    // every slot was born at t0, no emitter state is remembered, and the
    // live range is empty (emission) or full.
    void reset(float t0);
    // Retires the bodies older than the emitter's lifetime, then spawns the
    // ones due since the newest birth (or start) at step time T, placing
    // them between the remembered and the given emitter state through
    // instances (one per slot). Returns how many were spawned: they fill
    // the slots just before tail. A rate too low for one whole body spawns
    // none and leaves the newest birth where it was, so it catches up later.
    int32_t emit(float T, float start, const EmitterState& emitter, std::span<BodyInstance* const> instances);
    // The previous bodies become a copy of the current ones, then every live
    // body takes one simulationStep under field.
    void stepBodies(PhysicsOperator& field);
    // One whole step ending at stepTime, in the order fields and bodies rely
    // on: the field evaluated at stepTime and told a step begins, then, in an
    // emission ring with an emitter, the emitter evaluated there and
    // spawning, then every live body stepped. Returns the bodies spawned.
    int32_t simulateStep(float stepTime, float start, PhysicsOperator& field, EmitOperator* emitter,
                         std::span<BodyInstance* const> instances);

    // Bodies at the end of the last step and of the one before, by slot;
    // display interpolates between them.
    std::vector<RigidBody> current;
    std::vector<RigidBody> previous;
    std::vector<float> birthTimes;
    // Oldest live slot and the next slot to fill.
    int32_t head = 0;
    int32_t tail = 0;
    // The emitter state of the last step that spawned.
    EmitterState remembered;

private:
    bool emission_;
};

}  // namespace tarnwick
