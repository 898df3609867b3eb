// Tests of the instance simulation without drawing: how the instancer reads
// its scene, the fixed steps and the display between them, the snapshots
// that seeking restores, and that a show time gives the same bodies however
// playback reached it.
#include "scene/Instancer.h"

#include "core/Animation.h"
#include "core/FloatOperator.h"
#include "physics/BoidSwarm.h"
#include "physics/ForceFields.h"
#include "physics/PhysicsCombiners.h"
#include "scene/CompositionNodes.h"
#include "scene/SceneApplyPhysics.h"

#include "InstanceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

using test::BareMeshNode;
using test::SimulatedShow;

constexpr Color OPAQUE_WHITE = {255, 255, 255, 255};

// Owns the nodes a test case builds.
struct InstancerGraph {
    template <typename T, typename... Args>
    T& make(Args&&... args) {
        nodes.push_back(std::make_unique<T>(std::forward<Args>(args)...));
        return static_cast<T&>(*nodes.back());
    }
    SceneTransform& moved(Operator& child, Vec3 translation) {
        auto& transform = make<SceneTransform>();
        transform.appendInput(&child);
        transform.translation.setValue(translation);
        transform.scale.setValue({1, 1, 1});
        return transform;
    }

    std::vector<std::unique_ptr<Operator>> nodes;
};

Vec3 translationOfInstance(const Matrix4& m) { return {m.m[12], m.m[13], m.m[14]}; }

TEST(InstancerScene, OneMeshIsCopiedByTheEmitterSeveralAreShattered) {
    struct Case {
        const char* name;
        std::function<SceneOperator&(InstancerGraph&, BareMeshNode&)> build;
        bool emission;
        std::vector<float> startX;
    };
    const Case cases[] = {
        {"one mesh under two nested transforms",
         [](InstancerGraph& g, BareMeshNode& leaf) -> SceneOperator& { return g.moved(g.moved(leaf, {5, 0, 0}), {0, 2, 0}); },
         true,
         {0, 0, 0, 0, 0, 0}},
        {"three meshes, the second moved by (1, 0, 0)",
         [](InstancerGraph& g, BareMeshNode& leaf) -> SceneOperator& {
             auto& add = g.make<SceneAdd>();
             add.appendInput(&g.make<BareMeshNode>(*leaf.inputAs<MeshOperator>(0)));
             add.appendInput(&g.moved(g.make<BareMeshNode>(*leaf.inputAs<MeshOperator>(0)), {1, 0, 0}));
             add.appendInput(&leaf);
             return add;
         },
         false,
         {0, 1, 0}},
        {"four copies of one mesh",
         [](InstancerGraph& g, BareMeshNode& leaf) -> SceneOperator& {
             auto& multiply = g.make<SceneMultiply>();
             multiply.appendInput(&leaf);
             multiply.count.setValue(4);
             multiply.translationStep.setValue({1, 0, 0});
             multiply.scaleStep.setValue({1, 1, 1});
             return multiply;
         },
         false,
         {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstancerGraph graph;
        auto mesh = test::squareMesh(0.5f, OPAQUE_WHITE);
        SceneOperator& scene = c.build(graph, graph.make<BareMeshNode>(*mesh));
        PointEmitter emitter;
        emitter.capacity.setValue(6);
        emitter.rate.setValue(1);
        emitter.lifetime.setValue(1);
        ConstantForce field;
        SimulatedShow show(scene, emitter, field, 0);
        show.at(0);

        const Instancer& instancer = show.instancer;
        EXPECT_EQ(instancer.emissionMode(), c.emission);
        ASSERT_EQ(instancer.instanceCount(), int32_t(c.startX.size()));
        // A shattered scene is alive from the start; copies wait to be spawned.
        EXPECT_EQ(instancer.bodies().liveCount(), c.emission ? 0 : instancer.instanceCount());
        for (int32_t i = 0; i < instancer.instanceCount(); ++i) {
            Vec3 t = translationOfInstance(instancer.record(i).matrix);
            EXPECT_EQ(t.x, c.startX[size_t(i)]) << "instance " << i;
            EXPECT_EQ(t.y, 0.0f) << "instance " << i;
        }
    }
}

// Two squares falling from rest under a force of 10 downwards, from show
// time 2. With unit mass and steps of 0.05 s the bodies stand at y = 0,
// -0.025 and -0.075 after one, two and three steps: the position moves with
// the velocity of the step before.
struct FallingPair {
    explicit FallingPair(PhysicsOperator* field = nullptr) : show(scene, emitter, field ? *field : gravity, 2.0f) {
        scene.appendInput(&left);
        scene.appendInput(&right);
        right.appendInput(&rightLeaf);
        right.translation.setValue({3, 0, 0});
        right.scale.setValue({1, 1, 1});
        gravity.forceVector.setValue({0, -10, 0});
    }

    std::unique_ptr<SimpleMesh> mesh = test::squareMesh(0.5f, OPAQUE_WHITE);
    BareMeshNode left{*mesh};
    BareMeshNode rightLeaf{*mesh};
    SceneTransform right;
    SceneAdd scene;
    PointEmitter emitter;
    ConstantForce gravity;
    SimulatedShow show;
};

TEST(InstanceSimulation, BeforeTheStartNothingMovesAfterItTheDisplayBlendsTheLastTwoSteps) {
    FallingPair pair;
    Instancer& instancer = pair.show.instancer;
    for (float early : {0.5f, 1.0f, 1.99f}) {
        pair.show.at(early);
        EXPECT_EQ(instancer.currentStepTime(), 2.0f);
        EXPECT_EQ(translationOfInstance(instancer.record(1).matrix).x, 3.0f);
        EXPECT_EQ(translationOfInstance(instancer.record(1).matrix).y, 0.0f);
    }

    pair.show.at(2.12f);
    // Three steps: 2.05, 2.10, 2.15; shown 0.4 of the way from the second.
    EXPECT_NEAR(instancer.previousStepTime(), 2.10f, 1e-5f);
    EXPECT_NEAR(instancer.currentStepTime(), 2.15f, 1e-5f);
    for (int32_t i : {0, 1}) {
        Vec3 t = translationOfInstance(instancer.record(i).matrix);
        EXPECT_NEAR(t.x, 3.0f * float(i), 1e-6f);
        EXPECT_NEAR(t.y, -0.025f + 0.4f * (-0.075f + 0.025f), 2e-5f) << "instance " << i;
    }
}

TEST(InstanceSimulation, TimesThatAreNoNumberLeaveTheBodiesAsTheyAre) {
    FallingPair pair;
    pair.show.at(2.12f);
    Matrix4 shown = pair.show.instancer.record(0).matrix;
    for (float bad : {std::nanf(""), INFINITY}) {
        pair.show.at(bad);
        EXPECT_NEAR(pair.show.instancer.currentStepTime(), 2.15f, 1e-5f);
        EXPECT_EQ(std::memcmp(pair.show.instancer.record(0).matrix.m, shown.m, sizeof shown.m), 0);
    }
}

// Counts the steps and the resets that the simulation asks of its field.
class CountingField final : public PhysicsOperator {
public:
    int32_t typeId() const override { return -1; }
    void resetSimulation() override { ++resets; }
    void beginStep() override { ++steps; }
    void applyForces(BodyState& state) override { state.force = state.force + Vec3{1, 0, 0}; }

    int resets = 0;
    int steps = 0;
};

TEST(InstanceSimulation, SnapshotsEverySecondAndAJumpBackResumesFromTheOneBefore) {
    CountingField counting;
    FallingPair pair(&counting);
    const float start = 2.0f;
    for (int frame = 0; frame < 600; ++frame) pair.show.at(start + float(frame) / 60.0f);
    pair.show.at(start + 9.99f);

    const Instancer& instancer = pair.show.instancer;
    EXPECT_EQ(counting.resets, 1);
    EXPECT_EQ(counting.steps, 200);
    ASSERT_EQ(instancer.snapshots().bodies().size(), 11u);
    for (size_t k = 0; k < 11; ++k) EXPECT_NEAR(instancer.snapshots().bodies()[k].time, start + float(k), 1e-4f) << k;

    // Back to the snapshot at start + 3, then eleven steps, the last one
    // ending at start + 3.55; the field forgets what it carried. (At
    // exactly start + 3.5 it would be ten: the step times are sums of 0.05
    // in float, and the tenth lands 4 microseconds after start + 3.5.)
    pair.show.at(start + 3.52f);
    EXPECT_EQ(counting.resets, 2);
    EXPECT_EQ(counting.steps, 200 + 11);
    EXPECT_NEAR(instancer.previousStepTime(), start + 3.5f, 1e-4f);
    EXPECT_NEAR(instancer.currentStepTime(), start + 3.55f, 1e-4f);
    // The snapshots after it stay for later jumps.
    EXPECT_EQ(instancer.snapshots().bodies().size(), 11u);

    // Forward to start + 8.43: the snapshot at start + 8 is closer than the
    // last step, so it is restored and only nine steps run.
    pair.show.at(start + 8.43f);
    EXPECT_EQ(counting.resets, 3);
    EXPECT_EQ(counting.steps, 200 + 11 + 9);
}

TEST(InstanceSimulation, ChangesOfShapeOrTrailLengthStartAgainScrollingDoesNot) {
    struct Case {
        const char* name;
        std::function<void(Instancer&)> change;
        bool startsAgain;
    };
    const Case cases[] = {
        {"trail scroll", [](Instancer& i) { i.trailScroll.setValue({0.5f, 0}); }, false},
        {"trail colour", [](Instancer& i) { i.trailColor.setValue({1, 2, 3, 4}); }, false},
        {"trail length", [](Instancer& i) { i.trailLength.setValue(4); }, true},
        {"rotation mode", [](Instancer& i) { i.rotationMode.setValue(1); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingField counting;
        FallingPair pair(&counting);
        pair.show.at(3.0f);
        ASSERT_EQ(counting.steps, 21);
        c.change(pair.show.instancer);
        pair.show.at(3.0f);
        // Starting again steps the whole second once more from the start.
        EXPECT_EQ(counting.steps, c.startsAgain ? 42 : 21);
        EXPECT_NEAR(pair.show.instancer.currentStepTime(), 3.05f, 1e-4f);
    }
}

// The placements of every live body, and which slots they are in.
struct ShownBodies {
    int32_t head, tail;
    std::vector<Matrix4> matrices;

    bool operator==(const ShownBodies& other) const {
        if (head != other.head || tail != other.tail || matrices.size() != other.matrices.size()) return false;
        return std::memcmp(matrices.data(), other.matrices.data(), matrices.size() * sizeof(Matrix4)) == 0;
    }
};

ShownBodies shownBodies(const Instancer& instancer) {
    ShownBodies shown{instancer.bodies().head, instancer.bodies().tail, {}};
    for (int32_t j = 0; j < instancer.bodies().liveCount(); ++j) {
        shown.matrices.push_back(instancer.record(instancer.bodies().liveSlot(j)).matrix);
    }
    return shown;
}

// Squares spawned at 10 a second, living 2 s, tumbling under a field that
// carries nothing from step to step, or flocking.
struct Fountain {
    explicit Fountain(bool flocking) : show(leaf, emitter, field, START) {
        emitter.rate.setValue(10);
        emitter.lifetime.setValue(2);
        emitter.capacity.setValue(64);
        emitter.speed.setValue(3);
        show.instancer.sampleMode.setValue(1);
        show.instancer.rotationMode.setValue(flocking ? 2 : 1);
        gravity.forceVector.setValue({0.5f, -2, 0});
        drag.linearDrag.setValue(0.3f);
        drag.angularDrag.setValue(0.2f);
        swirl.radius.setValue(2);
        swirl.radialStrength.setValue(1);
        swirl.tangentialStrength.setValue(3);
        swarm.forwardAcceleration.setValue(0.5f);
        swarm.neighbourRadius.setValue(1);
        swarm.preferredDistance.setValue(0.5f);
        swarm.separation.setValue(2);
        swarm.cohesion.setValue(1);
        swarm.alignment.setValue(0.5f);
        field.appendInput(&gravity);
        field.appendInput(&drag);
        field.appendInput(flocking ? static_cast<PhysicsOperator*>(&swarm) : &swirl);
    }

    static constexpr float START = 0.5f;
    std::unique_ptr<SimpleMesh> mesh = test::squareMesh(0.1f, OPAQUE_WHITE);
    BareMeshNode leaf{*mesh};
    PointEmitter emitter;
    ConstantForce gravity;
    DragField drag;
    Swirl swirl;
    BoidSwarm swarm;
    PhysicsAdd field;
    SimulatedShow show;
};

void playFountainTo(Fountain& fountain, float fps, float from, float to) {
    for (int frame = 0; from + float(frame) / fps < to; ++frame) fountain.show.at(from + float(frame) / fps);
    fountain.show.at(to);
}

TEST(InstanceSimulation, AShowTimeGivesTheSameBodiesHoweverItWasReached) {
    constexpr float T = 7.3f;
    struct Case {
        const char* name;
        bool flocking;
    };
    // The swarm steers by the bodies of the step before, which a jump back
    // must bring back with the snapshot.
    for (const Case& c : {Case{"fields without memory", false}, Case{"a swarm", true}}) {
        SCOPED_TRACE(c.name);
        Fountain at25(c.flocking), at60(c.flocking), jumped(c.flocking), back(c.flocking);
        playFountainTo(at25, 25, Fountain::START, T);
        playFountainTo(at60, 60, Fountain::START, T);
        jumped.show.at(Fountain::START);
        jumped.show.at(T);
        playFountainTo(back, 25, Fountain::START, 12);
        back.show.at(T);

        ShownBodies expected = shownBodies(at25.show.instancer);
        // Rate 10 and lifetime 2 keep about 20 alive.
        EXPECT_GE(expected.matrices.size(), 19u);
        EXPECT_LE(expected.matrices.size(), 21u);
        EXPECT_TRUE(shownBodies(at60.show.instancer) == expected) << "60 fps";
        EXPECT_TRUE(shownBodies(jumped.show.instancer) == expected) << "one jump from the start";
        EXPECT_TRUE(shownBodies(back.show.instancer) == expected) << "back from 12 s";
    }
}

// Counts the vertices a draw sends and those with a coordinate that is no
// number.
class VertexCounter final : public ImmediateSink {
public:
    void begin(ImmediatePrimitive) override {}
    void normal(Vec3) override {}
    void color(Color) override {}
    void color(Vec4) override {}
    void texCoord(Vec2) override {}
    void vertex(Vec3 p) override {
        ++vertices;
        positions.push_back(p);
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) ++nonFinite;
    }
    void end() override {}

    int vertices = 0;
    int nonFinite = 0;
    std::vector<Vec3> positions;
};

TEST(InstancerBounds, TrailsAreCappedAndNoNaNPlacementIsDrawn) {
    FallingPair pair;
    pair.show.instancer.trailLength.setValue(5000);
    pair.right.translation.setValue({std::nanf(""), 0, 0});
    pair.show.at(3.0f);
    const Instancer& instancer = pair.show.instancer;
    EXPECT_EQ(instancer.record(0).trailLength, Instancer::MAX_TRAIL_LENGTH);
    // The body placed at NaN stays there and the draw leaves it out, trail
    // and all; the other body falls as usual and is drawn: one quad and the
    // trail the second of steps sampled, at the shortest interval (the
    // interval is 0) 1001 samples from its start, each band between them
    // two triangles for each of the quad's three pairs of vertices.
    EXPECT_TRUE(std::isnan(instancer.record(1).matrix.m[12]));
    EXPECT_LT(translationOfInstance(instancer.record(0).matrix).y, -1.0f);
    VertexCounter sink;
    pair.show.instancer.drawInstances({1, 0}, Matrix4::identity(), sink);
    EXPECT_EQ(sink.vertices, 4 + 1001 * 3 * 6);
    EXPECT_EQ(sink.nonFinite, 0);
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// Seen through a camera turned a quarter about y, a billboard's square is
// sent turned back by that quarter, so it faces the screen, at its own place.
TEST(InstancerDrawing, ABillboardFacesTheCamera) {
    FallingPair pair;
    pair.right.translation.setValue({0, 0, -5});
    pair.show.instancer.billboard.setValue(1);
    pair.show.at(2.0f);
    Matrix4 camera = fromEuler(0, 1.57079633f, 0);
    VertexCounter sink;
    pair.show.instancer.drawInstances({1, 0}, camera, sink);
    ASSERT_EQ(sink.positions.size(), 8u);
    // The camera's rotation takes x to -z; its inverse takes the corner
    // (-0.5, -0.5, 0) to (0, -0.5, -0.5), placed at (0, 0, -5).
    const Vec3 corner = sink.positions[4];
    EXPECT_NEAR(corner.x, 0.0f, 1e-5f);
    EXPECT_NEAR(corner.y, -0.5f, 1e-5f);
    EXPECT_NEAR(corner.z, -5.5f, 1e-5f);
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// A linear curve from (t0, v0) to (t1, v1) on the show's clock, driving one
// component of a parameter.
struct ClockedCurve {
    ClockedCurve(FloatOperator& component, AnimationKey from, AnimationKey to) {
        AnimationKeys keys;
        keys.append(from);
        keys.append(to);
        curve.setCurve(0, 0, 0, keys);
        curve.appendInput(&clock);
        component.appendInput(&curve);
    }
    FloatOperator clock;
    AnimationOperator curve;
};

// Bodies from an emitter whose direction, whose field and whose rate follow
// curves: each step of a jump's catch-up must see them at its own time.
struct AnimatedFountain {
    AnimatedFountain() : show(leaf, turned, wind, 0) {
        emitter.rate.setValue(10);
        emitter.lifetime.setValue(3);
        emitter.capacity.setValue(64);
        emitter.speed.setValue(3);
        turned.appendInput(&emitter);
        turned.scale.setValue({1, 1, 1});
        show.instancer.sampleMode.setValue(0);
    }
    void at(float t) {
        for (ClockedCurve* c : {&turn, &gust, &rate}) c->clock.setValue(t);
        show.at(t);
    }

    std::unique_ptr<SimpleMesh> mesh = test::squareMesh(0.1f, OPAQUE_WHITE);
    BareMeshNode leaf{*mesh};
    PointEmitter emitter;
    EmitTransform turned;
    ConstantForce wind;
    ClockedCurve turn{turned.rotation.component(2), {0, 0}, {4, 3}};
    ClockedCurve gust{wind.forceVector.component(0), {0, -4}, {4, 4}};
    ClockedCurve rate{emitter.rate, {0, 5}, {4, 20}};
    SimulatedShow show;
};

TEST(InstanceSimulation, AnimatedEmitterFieldAndRateAreReadAtEachStepsTime) {
    constexpr float T = 3.0f;
    AnimatedFountain played, jumped;
    for (int frame = 0; float(frame) / 25.0f < T; ++frame) played.at(float(frame) / 25.0f);
    played.at(T);
    jumped.at(0);
    jumped.at(T);
    ShownBodies expected = shownBodies(played.show.instancer);
    ASSERT_GE(expected.matrices.size(), 20u);
    EXPECT_TRUE(shownBodies(jumped.show.instancer) == expected);
    // Born over three seconds of a turning emitter, the bodies fan out: the
    // first and the last left in directions far apart.
    auto direction = [&](int32_t j) {
        const RigidBody& body = played.show.instancer.bodies().current[size_t(played.show.instancer.bodies().liveSlot(j))];
        return normalize(body.velocity);
    };
    EXPECT_LT(dot(direction(0), direction(int32_t(expected.matrices.size()) - 1)), 0.5f);
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// A show time before the start stands the bodies at the start; coming back
// resumes from the snapshot nearest before, not from the start again.
TEST(InstanceSnapshots, GoingBeforeTheStartKeepsThem) {
    CountingField counting;
    FallingPair pair(&counting);
    const float start = 2.0f;
    pair.show.at(start + 6.0f);
    ASSERT_EQ(pair.show.instancer.snapshots().bodies().size(), 7u);
    const int stepsBefore = counting.steps;
    pair.show.at(1.0f);
    EXPECT_EQ(translationOfInstance(pair.show.instancer.record(1).matrix).y, 0.0f);
    pair.show.at(start + 5.52f);
    EXPECT_EQ(pair.show.instancer.snapshots().bodies().size(), 7u);
    EXPECT_EQ(counting.steps, stepsBefore + 11);
}

// Over the budget, every other snapshot goes and they come half as often:
// what they hold stays within it, and jumps back still land where playing
// does.
TEST(InstanceSnapshots, StayWithinTheirBudget) {
    MemoryBudget budget(1 << 20);
    Fountain played(false), jumpedBack(false);
    for (Fountain* f : {&played, &jumpedBack}) f->show.instancer.useBudget(&budget);
    playFountainTo(jumpedBack, 25, Fountain::START, 30);
    const int64_t oneShowsWorth = budget.held();
    budget.setLimit(oneShowsWorth + oneShowsWorth * 3 / 5);
    playFountainTo(played, 25, Fountain::START, 30);
    EXPECT_LE(budget.held(), budget.limit());
    EXPECT_EQ(jumpedBack.show.instancer.snapshots().stepsPerSnapshot(), InstanceSnapshots::STEPS_PER_SNAPSHOT);
    EXPECT_EQ(played.show.instancer.snapshots().stepsPerSnapshot(), 2 * InstanceSnapshots::STEPS_PER_SNAPSHOT);
    EXPECT_EQ(budget.held(), jumpedBack.show.instancer.snapshots().bytes() + played.show.instancer.snapshots().bytes());

    // Back to 7.3 s from the snapshot at 6.5 s (every 2 s from 0.5 s).
    Fountain reference(false);
    playFountainTo(reference, 25, Fountain::START, 7.3f);
    played.show.at(7.3f);
    EXPECT_NEAR(played.show.instancer.previousStepTime(), 7.25f, 1e-3f);
    EXPECT_TRUE(shownBodies(played.show.instancer) == shownBodies(reference.show.instancer));
}

}  // namespace
}  // namespace tarnwick
