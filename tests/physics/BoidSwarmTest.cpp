#include "physics/BoidSwarm.h"

#include "PhysicsTestSupport.h"
#include "physics/RigidBody.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarnwick {
namespace {

using test::expectNear;

// Flying along its first axis (1, 0, 0) with the given velocity.
RigidBody boidAt(Vec3 position, Vec3 velocity) {
    RigidBody body;
    test::PlacedInstance instance;
    instance.transform = test::translation(position);
    body.fromInstance(instance);
    body.velocity = velocity;
    return body;
}

void flock(BoidSwarm& swarm, RigidBody& body) {
    BodyState state;
    state.body = &body;
    state.samplePoints.append(body.position);
    swarm.applyForces(state);
}

TEST(BoidSwarm, SteersByThePreviousStepsNeighbours) {
    struct Case {
        const char* name;
        std::vector<Vec3> previousStep;
        Vec3 velocity;
    };
    const Case cases[] = {
        // Right after a reset there is no previous step: only the forward push.
        {"first step", {}, {0.05f, 1, 0}},
        // The centre (0.5, 0, 0) is nearer than preferred: separation 3 steers
        // by (-1.5, 0, 0), the speed stays 1, then the forward push.
        {"a neighbour too close", {{0, 0, 0}, {1, 0, 0}}, {-0.0248f, 0.9972f, 0}},
        {"a neighbour out of reach", {{0, 0, 0}, {2.5f, 0, 0}}, {0.05f, 1, 0}},
        // The centre (4/3, 0, 0) is farther than preferred: cohesion 5 pulls
        // by (5/3, 0, 0).
        {"neighbours far away", {{0, 0, 0}, {2, 0, 0}, {2, 0, 0}}, {0.1330f, 0.9965f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoidSwarm swarm;
        swarm.forwardAcceleration.setValue(1);
        swarm.neighbourRadius.setValue(2);
        swarm.preferredDistance.setValue(1);
        swarm.separation.setValue(3);
        swarm.cohesion.setValue(5);
        swarm.execute();
        swarm.resetSimulation();
        std::vector<RigidBody> previous;
        for (Vec3 p : c.previousStep) previous.push_back(boidAt(p, {0, 1, 0}));
        for (RigidBody& body : previous) flock(swarm, body);
        swarm.beginStep();
        RigidBody body = boidAt({0, 0, 0}, {0, 1, 0});
        flock(swarm, body);
        expectNear(body.velocity, c.velocity, 1e-4f, "velocity");
    }
}

TEST(BoidSwarm, AlignsWithItsNeighboursHeadings) {
    BoidSwarm swarm;
    swarm.neighbourRadius.setValue(1);
    swarm.alignment.setValue(1);
    swarm.execute();
    // Two neighbours on the same spot heading along y.
    RigidBody a = boidAt({0, 0, 0}, {1, 0, 0});
    RigidBody b = a;
    for (RigidBody* neighbour : {&a, &b}) neighbour->worldTransform = fromTRS({0, 0, 0}, {0, 0, 1.5707963f}, {1, 1, 1});
    flock(swarm, a);
    flock(swarm, b);
    swarm.beginStep();
    RigidBody body = boidAt({0, 0, 0}, {1, 0, 0});
    flock(swarm, body);
    // Steered by (0, 1, 0) - (1, 0, 0) for one step, speed kept.
    expectNear(body.velocity, normalize({0.95f, 0.05f, 0}), 1e-4f, "velocity");
}

TEST(BoidSwarm, ABodyAtRestIsNotSteeredButPushed) {
    BoidSwarm swarm;
    swarm.forwardAcceleration.setValue(2);
    swarm.neighbourRadius.setValue(5);
    swarm.cohesion.setValue(5);
    swarm.execute();
    RigidBody other = boidAt({3, 0, 0}, {0, 0, 0});
    RigidBody earlier = boidAt({0, 0, 0}, {0, 0, 0});
    flock(swarm, other);
    flock(swarm, earlier);
    swarm.beginStep();
    RigidBody body = earlier;
    body.velocity = {0, 0, 0};
    flock(swarm, body);
    expectNear(body.velocity, {0.1f, 0, 0}, 1e-6f, "velocity");
}

}  // namespace
}  // namespace tarnwick
