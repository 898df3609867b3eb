/*
 * Converts between the live part of a BodyRing and a BodySnapshot. takeSnapshot walks the live
 * slots oldest first and copies each body's motion and birth time; after a step it also copies the
 * previous bodies' positions. restoreSnapshot sets head and tail back and then writes the bodies
 * into the same slot order, so the ring must have the shape it had when the snapshot was taken.
 * resumeFields comes after restoreSnapshot: it resets a field and hands it the start positions,
 * each paired with a pointer into ring.current.
 */
#include "physics/BodySnapshot.h"

#include "base/Assert.h"

namespace tarnwick {

namespace {

// Only the upper-left 3 x 3 block of the 4 x 4 orientation is kept, element 4*j+i going to 3*j+i;
// for example j = 1, i = 2 copies m[6] into orientation[5].
BodyMotion motionOf(const RigidBody& body) {
    BodyMotion motion{body.position, body.velocity, body.angularMomentum, body.angularVelocity, {},
                      body.worldTransform, body.initialTransform};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) motion.orientation[3 * j + i] = body.orientation.m[4 * j + i];
    }
    return motion;
}

// Only the 3 x 3 block of the orientation is written back; its other elements keep what the body
// held.
void applyMotion(const BodyMotion& motion, RigidBody& body) {
    body.position = motion.position;
    body.velocity = motion.velocity;
    body.angularMomentum = motion.angularMomentum;
    body.angularVelocity = motion.angularVelocity;
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) body.orientation.m[4 * j + i] = motion.orientation[3 * j + i];
    }
    body.worldTransform = motion.worldTransform;
    body.initialTransform = motion.initialTransform;
}

}  // namespace

// Counts capacity rather than size, since reserved space is held too.
size_t BodySnapshot::bytes() const {
    return sizeof *this + bodies.capacity() * sizeof(BodyMotion) + birthTimes.capacity() * sizeof(float) +
           stepStartPositions.capacity() * sizeof(Vec3);
}

BodySnapshot takeSnapshot(const BodyRing& ring, float time, bool afterStep) {
    BodySnapshot snapshot{time, ring.head, ring.tail, ring.remembered, {}, {}, {}};
    int32_t live = ring.liveCount();
    snapshot.bodies.reserve(size_t(live));
    snapshot.birthTimes.reserve(size_t(live));
    if (afterStep) snapshot.stepStartPositions.reserve(size_t(live));
    for (int32_t j = 0; j < live; ++j) {
        size_t slot = size_t(ring.liveSlot(j));
        snapshot.bodies.push_back(motionOf(ring.current[slot]));
        snapshot.birthTimes.push_back(ring.birthTimes[slot]);
        // A step starts from a copy of the previous bodies, so these are the
        // positions its fields saw.
        if (afterStep) snapshot.stepStartPositions.push_back(ring.previous[slot].position);
    }
    return snapshot;
}

void restoreSnapshot(const BodySnapshot& snapshot, BodyRing& ring) {
    // head and tail come first because liveCount and liveSlot read them.
    ring.head = snapshot.head;
    ring.tail = snapshot.tail;
    ring.remembered = snapshot.remembered;
    TARNWICK_ASSERT(ring.liveCount() == int32_t(snapshot.bodies.size()), "the snapshot is of another ring");
    for (size_t j = 0; j < snapshot.bodies.size(); ++j) {
        size_t slot = size_t(ring.liveSlot(int32_t(j)));
        applyMotion(snapshot.bodies[j], ring.current[slot]);
        // previous is made equal to current, so interpolating between them shows the restored pose
        // without a jump.
        ring.previous[slot] = ring.current[slot];
        ring.birthTimes[slot] = snapshot.birthTimes[j];
    }
}

void resumeFields(const BodySnapshot& snapshot, const BodyRing& ring, PhysicsOperator& field) {
    field.resetSimulation();
    // A snapshot from before the first step has no start positions, so the field is only reset.
    if (snapshot.stepStartPositions.empty()) return;
    std::vector<SteppedBody> stepped;
    stepped.reserve(snapshot.stepStartPositions.size());
    for (size_t j = 0; j < snapshot.stepStartPositions.size(); ++j) {
        // The j-th start position pairs with the j-th live slot, the order takeSnapshot used.
        stepped.push_back({snapshot.stepStartPositions[j], &ring.current[size_t(ring.liveSlot(int32_t(j)))]});
    }
    field.resumeSimulation(stepped);
}

}  // namespace tarnwick
