/*
 * Tests, without GL, how SceneToRender drives its scene input: which walks it makes, in what
 * order, how ScenePass state carries from one walk to the next, and when it draws nothing.
 * RecordingScene records each draw call's pass and uvSet and counts its compute calls.
 */
#include "render/SceneToRender.h"

#include "core/FloatOperator.h"
#include "scene/SceneOperator.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarnwick {
namespace {

struct DrawCall {
    int32_t pass;
    int32_t uvSet;
    friend bool operator==(const DrawCall&, const DrawCall&) = default;
};

// Records each walk and, like a texture node, picks the second coordinate
// set in the lighting walk.
class RecordingScene final : public SceneOperator {
public:
    int32_t typeId() const override { return -1; }
    // Counts every execute, clean or not.
    bool needsExecution() override { return true; }
    // Counts computations, so the tests can tell a draw with execution from one without.
    void compute() override { ++executions; }
    void draw(ScenePass& pass) override {
        calls.push_back({pass.pass, pass.uvSet});
        // Setting uvSet in the first walk shows whether later walks see the change.
        pass.uvSet = 1;
    }

    std::vector<DrawCall> calls;
    int32_t executions = 0;
};

TEST(SceneToRender, WalksItsSingleSceneForLightsThenGeometry) {
    RecordingScene scene;
    SceneToRender render;
    render.appendInput(&scene);
    render.render();
    // Pass 0 comes first with uvSet 0; pass 1 then sees the 1 that the first walk set.
    EXPECT_EQ(scene.calls, (std::vector<DrawCall>{{0, 0}, {1, 1}}));
    EXPECT_EQ(scene.executions, 1);

    // Clean now: the next frame draws without executing the scene again.
    render.render();
    // needsExecution returns true, yet executions stays 1: the second frame draws twice more
    // without computing the scene again.
    EXPECT_EQ(scene.calls.size(), 4u);
    EXPECT_EQ(scene.executions, 1);
}

TEST(SceneToRender, DrawsNothingWithoutExactlyOneScene) {
    struct Case {
        const char* name;
        int32_t scenes;
        bool otherKind;
    };
    const Case cases[] = {
        {"no input", 0, false},
        {"two scenes", 2, false},
        {"an input that is no scene", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingScene first;
        RecordingScene second;
        // An operator that is not a scene, for the case where the single input is of another kind.
        IntOperator notAScene;
        SceneToRender render;
        if (c.scenes > 0) render.appendInput(&first);
        if (c.scenes > 1) render.appendInput(&second);
        if (c.otherKind) render.appendInput(&notAScene);
        render.render();
        // In every case neither scene is drawn: zero scenes, two scenes and a non-scene input all
        // draw nothing.
        EXPECT_TRUE(first.calls.empty());
        EXPECT_TRUE(second.calls.empty());
    }
}

}  // namespace
}  // namespace tarnwick
