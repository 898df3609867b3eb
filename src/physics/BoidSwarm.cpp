#include "physics/BoidSwarm.h"

#include "base/MathUtil.h"
#include "base/Quaternion.h"
#include "physics/RigidBody.h"

#include <utility>

namespace tarnwick {

namespace {

Vec3 firstAxis(const Matrix4& matrix) { return {matrix.m[0], matrix.m[1], matrix.m[2]}; }

}  // namespace

void BoidSwarm::compute() {
    cached_ = {forwardAcceleration.getValue(), neighbourRadius.getValue(), preferredDistance.getValue(),
               separation.getValue(),          cohesion.getValue(),        alignment.getValue()};
}

void BoidSwarm::resetSimulation() {
    currentTree.clear();
    nextTree.clear();
    PhysicsOperator::resetSimulation();
}

void BoidSwarm::beginStep() {
    std::swap(currentTree, nextTree);
    nextTree.clear();
    PhysicsOperator::beginStep();
}

void BoidSwarm::resumeSimulation(std::span<const SteppedBody> stepped) {
    // The next beginStep makes these the neighbours, as if the step had
    // just been taken.
    for (const SteppedBody& body : stepped) nextTree.insert(body.startPosition, body.body);
    PhysicsOperator::resumeSimulation(stepped);
}

void BoidSwarm::applyForces(BodyState& state) {
    if (!state.body) return;
    RigidBody& body = *state.body;
    // Every body joins the next step's neighbourhood, sampled or not.
    nextTree.insert(body.position, &body);
    if (state.samplePoints.empty()) return;
    Vec3 reach = {cached_.neighbourRadius, cached_.neighbourRadius, cached_.neighbourRadius};
    neighbours_.clear();
    currentTree.findInBox(body.position - reach, body.position + reach, neighbours_);
    // The body finds itself among its neighbours: one is no company.
    if (neighbours_.size() > 1) steer(body, neighbours_);
    // The step is fixed at simulationStep, whatever dt the body is stepped with.
    body.velocity = body.velocity + firstAxis(body.worldTransform) * cached_.forwardAcceleration * simulationStep;
}

void BoidSwarm::steer(RigidBody& body, const std::vector<const RigidBody*>& neighbours) const {
    Vec3 centre = {0, 0, 0};
    Quaternion heading = {0, 0, 0, 0};
    for (const RigidBody* neighbour : neighbours) {
        centre = centre + neighbour->position;
        // Summed as they come, without aligning their signs.
        heading = heading + fromMatrix(neighbour->worldTransform);
    }
    centre = centre * (1.0f / float(neighbours.size()));
    Vec3 toCentre = centre - body.position;
    float h = length(toCentre);
    Vec3 direction = h > EPSILON ? toCentre * (1.0f / h) : Vec3{1, 0, 0};
    float k = cached_.preferredDistance > h ? cached_.separation : cached_.cohesion;
    Vec3 steering = direction * (h - cached_.preferredDistance) * k;
    Vec3 sharedHeading = firstAxis(toMatrix(normalize(heading)));
    steering = steering + (sharedHeading - firstAxis(body.worldTransform)) * cached_.alignment;
    if (nearlyEqual(body.velocity, ZERO)) return;
    // Steering turns the body; it keeps its speed.
    float speed = length(body.velocity);
    body.velocity = normalize(body.velocity + steering * simulationStep) * speed;
}

}  // namespace tarnwick
