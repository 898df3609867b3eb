/*
 * Keeps a fixed array of rigid bodies with their previous state and birth times. With emission on,
 * the slots from head up to tail form a ring of live bodies: emit expires the oldest past their
 * lifetime and appends new ones at tail, and simulateStep prepares the field, emits, then steps
 * every live body. Without emission every slot is live.
 */
#include "physics/BodyRing.h"

#include "base/Vec.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarnwick {

BodyRing::BodyRing(int32_t slots, bool emission) : emission_(emission) {
    // Negative counts give an empty ring.
    size_t n = size_t(std::clamp(slots, 0, MAX_RING_SLOTS));
    current.resize(n);
    previous.resize(n);
    birthTimes.resize(n);
    reset(0.0f);
}

int32_t BodyRing::liveCount() const {
    if (!emission_) return size();
    return size() > 0 ? (tail + size() - head) % size() : 0;
}

void BodyRing::reset(float t0) {
    previous = current;
    std::fill(birthTimes.begin(), birthTimes.end(), t0);
    remembered = EmitterState{};
    head = 0;
    // head == tail marks an empty emitting ring, so at most n - 1 bodies are live.
    tail = emission_ || size() == 0 ? 0 : size() - 1;
}

int32_t BodyRing::emit(float T, float start, const EmitterState& emitter, std::span<BodyInstance* const> instances) {
    int32_t n = size();
    // instances are indexed by slot, so fewer than n of them emit nothing.
    if (!emission_ || n == 0 || int32_t(instances.size()) < n) return 0;
    while (head != tail && T - birthTimes[size_t(head)] > emitter.lifetime) head = (head + 1) % n;
    // Births resume from the newest live body, or from start when none is live.
    float lastBirth = head != tail ? birthTimes[size_t((tail + n - 1) % n)] : start;
    // Bounded in float before the conversion: a huge or non-finite rate from
    // the stream must not overflow the count.
    float due = emitter.rate * (T - lastBirth);
    // The negated test also rejects a NaN due.
    if (!(due >= 1.0f)) return 0;
    int32_t k = int32_t(std::min(due, float(n - 1)));
    if (k < 1) return 0;
    for (int32_t i = 1; i <= k; ++i) {
        // With lastBirth 1.0, T 1.5 and rate 10, due is 5; with n 8, k is 5, births fall at 1.1 to
        // 1.5 and u runs 0.2 to 1.0 between the remembered and the current emitter.
        float u = float(i) / float(k);
        size_t slot = size_t(tail);
        BodyInstance& instance = *instances[slot];
        instance.setInstanceTransform(interpolateRigid(remembered.transform, emitter.transform, u));
        RigidBody& body = current[slot];
        body.fromInstance(instance);
        body.velocity = lerpClamped(remembered.velocity, emitter.velocity, u);
        previous[slot] = body;
        birthTimes[slot] = lastBirth + float(i) * (T - lastBirth) / float(k);
        tail = (tail + 1) % n;
        // A full ring overwrites its oldest body.
        if (tail == head) head = (head + 1) % n;
    }
    remembered = emitter;
    return k;
}

void BodyRing::stepBodies(PhysicsOperator& field) {
    // Swapped before copying, so the bodies that fields saw during the last
    // step stay where they were (BoidSwarm reads them as neighbours).
    std::swap(previous, current);
    current = previous;
    for (int32_t j = 0, live = liveCount(); j < live; ++j) {
        current[size_t(liveSlot(j))].step(simulationStep, field);
    }
}

int32_t BodyRing::simulateStep(float stepTime, float start, PhysicsOperator& field, EmitOperator* emitter,
                               std::span<BodyInstance* const> instances) {
    executeAt(field, stepTime);
    field.beginStep();
    int32_t spawned = 0;
    if (emission_ && emitter) {
        executeAt(*emitter, stepTime);
        spawned = emit(stepTime, start, emitter->state, instances);
    }
    stepBodies(field);
    return spawned;
}

}  // namespace tarnwick
