// Tests of the scene traversal protocol and the composition nodes, drawn for
// real: a probe node records what it sees (pass, modelview matrix, whether it
// was brought up to date) each time it is drawn.
#include "scene/CompositionNodes.h"

#include "core/FloatOperator.h"
#include "platform/gl/GlFunctions.h"
#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace tarnwick {
namespace {

class Probe;

struct Drawn {
    const Probe* probe;
    ScenePass pass;
    Matrix4 modelview;
    bool dirty;
};

// A leaf that logs its draws and, when asked, writes the uvSet cell so that
// later nodes of the same walk can be checked for seeing it.
class Probe final : public SceneOperator {
public:
    TARNWICK_OPERATOR(-100, Probe)

    explicit Probe(std::vector<Drawn>& log, int32_t uvSetToWrite = -1) : log_(log), uvSetToWrite_(uvSetToWrite) {}

    // Counts every execute, clean or not.
    bool needsExecution() override { return true; }
    void compute() override { ++executions; }
    void draw(ScenePass& pass) override {
        Drawn drawn{this, pass, {}, isDirty()};
        glGetFloatv(GL_MODELVIEW_MATRIX, drawn.modelview.m);
        log_.push_back(drawn);
        if (uvSetToWrite_ >= 0) pass.uvSet = uvSetToWrite_;
    }

    int32_t executions = 0;

private:
    std::vector<Drawn>& log_;
    int32_t uvSetToWrite_;
};

// A matrix given by the images of the three axes and the translation.
struct Affine {
    Vec3 x, y, z, t;
};

Matrix4 toMatrix(const Affine& a) {
    return {{a.x.x, a.x.y, a.x.z, 0, a.y.x, a.y.y, a.y.z, 0, a.z.x, a.z.y, a.z.z, 0, a.t.x, a.t.y, a.t.z, 1}};
}

constexpr Affine UNMOVED = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
constexpr float HALF_PI = 1.57079633f;

void expectMatrixNear(const Matrix4& actual, const Matrix4& expected, float tolerance = 1e-5f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
}

std::vector<const Probe*> probesDrawn(const std::vector<Drawn>& log) {
    std::vector<const Probe*> probes;
    for (const Drawn& drawn : log) probes.push_back(drawn.probe);
    return probes;
}

// Restores the global flag even when an expectation fails midway.
struct ForcedEvaluation {
    ForcedEvaluation() { forceEvaluation = true; }
    ~ForcedEvaluation() { forceEvaluation = saved; }
    bool saved = forceEvaluation;
};

class CompositionNodesGLTest : public test::HeadlessGL<64, 64> {
protected:
    void SetUp() override {
        HeadlessGL::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    std::vector<Drawn> log;
};

TEST_F(CompositionNodesGLTest, SceneAddDrawsSceneInputsInOrderSharingOnePass) {
    Probe first{log, 1};
    FloatOperator notAScene{2.0f};
    Probe second{log};
    SceneAdd add;
    add.appendInput(&first);
    add.appendInput(&notAScene);
    add.appendInput(&second);

    ScenePass pass{1, 0};
    add.draw(pass);

    ASSERT_EQ(probesDrawn(log), (std::vector<const Probe*>{&first, &second}));
    EXPECT_EQ(log[0].pass.pass, 1);
    EXPECT_EQ(log[0].pass.uvSet, 0);
    // The first child's write reaches its later sibling and the caller.
    EXPECT_EQ(log[1].pass.uvSet, 1);
    EXPECT_EQ(pass.uvSet, 1);

    log.clear();
    SceneAdd empty;
    empty.draw(pass);
    EXPECT_TRUE(log.empty());
}

// One graph in which every composition node reads the same probe.
struct ProbeGraph {
    explicit ProbeGraph(std::vector<Drawn>& log) : probe(log) {
        add.appendInput(&probe);
        transform.appendInput(&probe);
        transform.scale.setValue({1, 1, 1});
        multiply.appendInput(&probe);
        multiply.count.setValue(2);
        multiply.scaleStep.setValue({1, 1, 1});
        extract.appendInput(&add);
    }

    struct Root {
        const char* name;
        SceneOperator* node;
        size_t draws;
    };
    std::vector<Root> roots() {
        return {{"add", &add, 1}, {"transform", &transform, 1}, {"multiply", &multiply, 2}, {"extract", &extract, 1}};
    }

    Probe probe;
    SceneAdd add;
    SceneTransform transform;
    SceneMultiply multiply;
    SceneExtract extract;
};

TEST_F(CompositionNodesGLTest, AChildIsBroughtUpToDateBeforeItIsDrawn) {
    ProbeGraph graph{log};
    for (const ProbeGraph::Root& root : graph.roots()) {
        SCOPED_TRACE(root.name);
        root.node->execute();
        graph.probe.invalidate();
        int32_t executionsBefore = graph.probe.executions;
        log.clear();

        ScenePass pass;
        root.node->draw(pass);

        ASSERT_EQ(log.size(), root.draws);
        for (const Drawn& drawn : log) EXPECT_FALSE(drawn.dirty);
        EXPECT_EQ(graph.probe.executions, executionsBefore + 1);
    }
}

// Forcing reaches clean inputs through execute, but drawing only ever
// executes what is dirty.
TEST_F(CompositionNodesGLTest, ForcedEvaluationRefreshesCleanInputsOnExecuteOnly) {
    ProbeGraph graph{log};
    for (const ProbeGraph::Root& root : graph.roots()) {
        SCOPED_TRACE(root.name);
        root.node->execute();
        graph.probe.execute();
        ASSERT_FALSE(root.node->isDirty());
        int32_t executionsBefore = graph.probe.executions;

        ForcedEvaluation forced;
        root.node->execute();
        EXPECT_EQ(graph.probe.executions, executionsBefore + 1);
        ScenePass pass;
        root.node->draw(pass);
        EXPECT_EQ(graph.probe.executions, executionsBefore + 1);
    }
}

TEST_F(CompositionNodesGLTest, SceneTransformScalesThenRotatesAboutXYZThenTranslates) {
    const Vec3 translation = {1, -2, 3};
    const Vec3 angles = {0.3f, -0.5f, 0.7f};
    const Vec3 scale = {2, 3, 0.5f};
    constexpr float DEGREES = 180.0f / 3.14159265f;

    // The same transform composed independently by GL, under a caller's matrix
    // that the node must multiply onto rather than replace.
    glTranslatef(0, 0, -10);
    Matrix4 caller;
    glGetFloatv(GL_MODELVIEW_MATRIX, caller.m);
    glPushMatrix();
    glTranslatef(translation.x, translation.y, translation.z);
    glRotatef(angles.z * DEGREES, 0, 0, 1);
    glRotatef(angles.y * DEGREES, 0, 1, 0);
    glRotatef(angles.x * DEGREES, 1, 0, 0);
    glScalef(scale.x, scale.y, scale.z);
    Matrix4 expected;
    glGetFloatv(GL_MODELVIEW_MATRIX, expected.m);
    glPopMatrix();

    Probe probe{log};
    SceneTransform transform;
    transform.appendInput(&probe);
    transform.translation.setValue(translation);
    transform.rotation.setValue(angles);
    transform.scale.setValue(scale);
    transform.execute();
    ScenePass pass;
    transform.draw(pass);

    ASSERT_EQ(log.size(), 1u);
    expectMatrixNear(log[0].modelview, expected);
    Matrix4 after;
    glGetFloatv(GL_MODELVIEW_MATRIX, after.m);
    expectMatrixNear(after, caller, 0);
    glLoadIdentity();
}

TEST_F(CompositionNodesGLTest, NodesThatNeedOneInputDrawNothingWithoutExactlyOne) {
    struct Case {
        const char* name;
        std::unique_ptr<SceneOperator> (*make)();
        int inputCount;
    };
    auto transform = []() -> std::unique_ptr<SceneOperator> {
        auto node = std::make_unique<SceneTransform>();
        node->translation.setValue({1, 0, 0});
        node->scale.setValue({1, 1, 1});
        return node;
    };
    auto multiply = []() -> std::unique_ptr<SceneOperator> {
        auto node = std::make_unique<SceneMultiply>();
        node->count.setValue(2);
        node->scaleStep.setValue({1, 1, 1});
        return node;
    };
    auto extract = []() -> std::unique_ptr<SceneOperator> { return std::make_unique<SceneExtract>(); };
    const Case cases[] = {
        {"transform without input", transform, 0}, {"transform with two inputs", transform, 2},
        {"multiply without input", multiply, 0},   {"multiply with two inputs", multiply, 2},
        {"extract without input", extract, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        Probe first{log};
        Probe second{log};
        std::unique_ptr<SceneOperator> node = c.make();
        if (c.inputCount > 0) node->appendInput(&first);
        if (c.inputCount > 1) node->appendInput(&second);

        node->execute();
        ScenePass pass;
        node->draw(pass);

        EXPECT_TRUE(log.empty());
        if (auto* kept = dynamic_cast<SceneTransform*>(node.get())) {
            expectMatrixNear(kept->matrix, toMatrix(UNMOVED), 0);
        }
        if (auto* empty = dynamic_cast<SceneMultiply*>(node.get())) {
            EXPECT_EQ(empty->childCount(), 0);
        }
    }
}

TEST_F(CompositionNodesGLTest, SceneMultiplyDrawsCopyIUnderTheStepAppliedITimes) {
    struct Case {
        const char* name;
        int32_t count;
        Vec3 translationStep, rotationStep, scaleStep;
        std::vector<Affine> copies;
    };
    const Case cases[] = {
        {"translation step", 3, {1, 0, 0}, {0, 0, 0}, {1, 1, 1},
         {UNMOVED, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, 0, 0}}}},
        {"zero scale step collapses every copy after the first", 3, {1, 0, 0}, {0, 0, 0}, {0, 0, 0},
         {UNMOVED, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}}}},
        // Copy 2 moves by the step's translation turned and scaled once.
        {"rotation and scale compound", 3, {1, 0, 0}, {0, 0, HALF_PI}, {2, 2, 2},
         {UNMOVED, {{0, 2, 0}, {-2, 0, 0}, {0, 0, 2}, {1, 0, 0}}, {{-4, 0, 0}, {0, -4, 0}, {0, 0, 4}, {1, 2, 0}}}},
        {"one copy is untransformed", 1, {1, 0, 0}, {0, 0, 1}, {2, 2, 2}, {UNMOVED}},
        {"count 0", 0, {1, 0, 0}, {0, 0, 0}, {1, 1, 1}, {}},
        {"negative count", -2, {1, 0, 0}, {0, 0, 0}, {1, 1, 1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        Probe probe{log};
        SceneMultiply multiply;
        multiply.appendInput(&probe);
        multiply.count.setValue(c.count);
        multiply.translationStep.setValue(c.translationStep);
        multiply.rotationStep.setValue(c.rotationStep);
        multiply.scaleStep.setValue(c.scaleStep);

        multiply.execute();
        ScenePass pass;
        multiply.draw(pass);

        ASSERT_EQ(log.size(), c.copies.size());
        EXPECT_EQ(multiply.childCount(), int32_t(c.copies.size()));
        for (size_t i = 0; i < c.copies.size(); ++i) {
            SCOPED_TRACE(i);
            expectMatrixNear(log[i].modelview, toMatrix(c.copies[i]));
        }
    }
}

// Drawing reads the count again without making copies; it draws at most the
// copies that the last effective execute made.
TEST_F(CompositionNodesGLTest, SceneMultiplyDrawsTheCurrentCountOfTheCopiesItHas) {
    struct Step {
        const char* name;
        int32_t count;
        bool execute;
        std::vector<float> drawnAtX;
    };
    const Step steps[] = {
        {"three copies made", 3, true, {0, 1, 2}},
        {"count 0 draws nothing", 0, true, {}},
        {"the copies outlive count 0", 2, false, {0, 1}},
        {"a count above the copies draws only those", 5, false, {0, 1, 2}},
        {"a larger count makes more copies", 4, true, {0, 1, 2, 3}},
    };
    Probe probe{log};
    SceneMultiply multiply;
    multiply.appendInput(&probe);
    multiply.translationStep.setValue({1, 0, 0});
    multiply.scaleStep.setValue({1, 1, 1});
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        log.clear();
        multiply.count.setValue(step.count);
        if (step.execute) multiply.execute();
        ScenePass pass;
        multiply.draw(pass);

        std::vector<float> drawnAtX;
        for (const Drawn& drawn : log) drawnAtX.push_back(drawn.modelview.m[12]);
        EXPECT_EQ(drawnAtX, step.drawnAtX);
        int32_t children = int32_t(step.drawnAtX.size());
        EXPECT_EQ(multiply.childCount(), children);
        if (children > 0) {
            EXPECT_NE(multiply.child(children - 1), nullptr);
        }
        EXPECT_EQ(multiply.child(children), nullptr);
    }
}

// A stream can ask for any count; the copies are capped instead of
// exhausting memory.
TEST_F(CompositionNodesGLTest, SceneMultiplyCapsTheCopiesAStreamAsksFor) {
    Probe probe{log};
    SceneMultiply multiply;
    multiply.appendInput(&probe);
    multiply.count.setValue(std::numeric_limits<int32_t>::max());
    multiply.execute();
    EXPECT_EQ(multiply.childCount(), SceneMultiply::MAX_COPIES);
    EXPECT_NE(multiply.child(SceneMultiply::MAX_COPIES - 1), nullptr);
    EXPECT_EQ(multiply.child(SceneMultiply::MAX_COPIES), nullptr);
}

// Two nested multipliers of 1000 would draw a million copies; the walk stops
// at its budget and says so.
TEST_F(CompositionNodesGLTest, NestedMultipliersDrawNoMoreThanTheWalksBudget) {
    Probe probe{log};
    SceneMultiply inner;
    inner.appendInput(&probe);
    SceneMultiply outer;
    outer.appendInput(&inner);
    for (SceneMultiply* multiply : {&inner, &outer}) {
        multiply->count.setValue(1000);
        multiply->execute();
    }
    ScenePass pass;
    outer.draw(pass);
    EXPECT_TRUE(pass.overBudget);
    EXPECT_EQ(pass.copiesLeft, 0);
    // Each outer copy spends one copy of the budget and its inner copies 1000
    // more: 65 whole rounds spend 65 065 of the 65 536, the 66th outer copy
    // one more, leaving 470 probes for it.
    EXPECT_EQ(log.size(), size_t(65 * 1000 + 470));
}

TEST_F(CompositionNodesGLTest, SceneExtractDrawsOnlyTheCandidateAtItsIndex) {
    Probe a{log}, b{log}, c{log};
    SceneAdd add;
    add.appendInput(&a);
    add.appendInput(&b);
    add.appendInput(&c);
    SceneExtract extract;
    extract.appendInput(&add);

    struct Case {
        const char* name;
        int32_t index;
        std::vector<const Probe*> drawn;
    };
    // One node throughout: a new index makes it dirty, and drawing refreshes
    // the selection.
    const Case cases[] = {
        {"third", 2, {&c}}, {"first", 0, {&a}}, {"past the end", 3, {}}, {"negative", -1, {}}, {"second", 1, {&b}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        log.clear();
        extract.index.setValue(k.index);
        ScenePass pass;
        extract.draw(pass);
        EXPECT_EQ(probesDrawn(log), k.drawn);
    }
    EXPECT_TRUE(add.isDirty()) << "the candidates' owner is not executed";

    // A selection is looked up again when drawn: once the candidate list has
    // shrunk below it, nothing is drawn.
    extract.index.setValue(2);
    extract.execute();
    add.inputs.removeAt(2);
    log.clear();
    ScenePass pass;
    extract.draw(pass);
    EXPECT_TRUE(log.empty());

    // A candidate that is not a scene node is selected but not drawn.
    FloatOperator notAScene{1.0f};
    add.inputs.append(&notAScene);
    extract.invalidate();
    extract.draw(pass);
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace tarnwick
