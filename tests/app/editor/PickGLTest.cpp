// A click in the preview picks the clip and the operator that drew the
// pixel, drawn for real: a scene drawn into a texture that a layer shows (as
// the built-in show draws), two cubes side by side (the left one recorded
// by a cache), a bigger one behind the right one, and a small 2D badge over
// the scene.
#include "app/editor/Pick.h"

#include "app/editor/ShowIndex.h"

#include "app/player/LoadedShow.h"
#include "authoring/Compiler.h"
#include "authoring/SourceParser.h"
#include "core/Project.h"
#include "project/ShowFrame.h"
#include "render/RenderContext.h"
#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tarnwick {
namespace {

// The window, the render context's texture and the show's settings all use 96 x 64, which is the
// frame target's size in the source and gives the camera's aspect of 1.5.
constexpr int32_t WIDTH = 96;
constexpr int32_t HEIGHT = 64;

// The five timeline tracks are numbered from 0 in the order written: frame 0, view 1, screen 2,
// frameShown 3 and badge 4. The test expects track 1 for anything drawn by the scene and track 4
// for the badge. The left cube sits inside a SceneCache, the right one at x 2.5, and the bigger
// one at z -6 behind it is wide enough to show around its edges.
constexpr const char* PICK_SHOW = R"(
RenderTarget frame { toTexture = 1 width = 96 height = 64 }
RenderTarget screen { toTexture = 0 }
Layer2D frameShown { blendSrc = 1 blendDst = 0 fillWidth = 1 }
SceneToRender view {
    Camera {
        eye = (0, 0, 8)
        target = (0, 0, 0)
        fov = 60
        zoom = (1, 1)
        aspect = 1.5
        clearFlags = 3
        clearColor = #203040ff
        nearPlane = 0.5
        farPlane = 50
        SceneAdd {
            PointLight {
                ambient = #ffffffff
                intensity = (1, 0, 0)
                attenuation = (1, 0, 0)
                enabled = 1
            }
            SceneTransform {
                translation = (-2.5, 0, 0)
                scale = (1, 1, 1)
                SceneCache {
                    passMask = 3
                    Material { ambient = #e04040ff MeshToScene left { Cube { segments = (2, 2, 2) size = (2, 2, 2) } } }
                }
            }
            SceneTransform {
                translation = (2.5, 0, 0)
                scale = (1, 1, 1)
                Material { ambient = #40e040ff MeshToScene right { Cube { segments = (2, 2, 2) size = (2, 2, 2) } } }
            }
            SceneTransform {
                translation = (2.5, 0, -6)
                scale = (1, 1, 1)
                Material { ambient = #4040e0ff MeshToScene behind { Cube { segments = (2, 2, 2) size = (6, 6, 2) } } }
            }
        }
    }
}
Layer2D badge {
    position = (0, 0.4)
    scale = (0.15, 0.15)
    blendSrc = 1
    blendDst = 0
    BitmapToRender { Canvas { width = 4 height = 4 color = #ffd000ff } }
}
links { frameShown <- frame at 0 }
timeline {
    track { clip frame from 0 to 10 }
    track { clip view from 0 to 10 }
    track { clip screen from 0 to 10 }
    track { clip frameShown from 0 to 10 }
    track { clip badge from 0 to 10 }
}
)";

class PickGLTest : public test::HeadlessGL<WIDTH, HEIGHT> {
protected:
    // Each step needs the one before it: the render context is built on the window's GL context,
    // and the show is compiled to a stream and then loaded with the same 96 x 64 and 1.5 aspect as
    // the window.
    void SetUp() override {
        test::HeadlessGL<WIDTH, HEIGHT>::SetUp();
        // When the base has skipped for lack of GL or has failed, nothing else is set up, so no GL
        // call runs without a context.
        if (IsSkipped() || HasFatalFailure()) return;
        render.emplace(window().context(), TextureSize{WIDTH, HEIGHT});
        Settings settings;
        settings.width = WIDTH;
        settings.height = HEIGHT;
        settings.aspectRatio = 1.5f;
        auto stream = compileShowSource(PICK_SHOW, "pick.tws", std::filesystem::path("."));
        // A compile or load error stops SetUp with the error's description, and the test body does
        // not run.
        ASSERT_TRUE(stream) << describe(stream.error());
        auto loaded = loadShowQuietly(*stream, settings);
        ASSERT_TRUE(loaded) << describe(loaded.error());
        project = std::move(*loaded);
        prepareFrameState();
        // The viewport is set to the whole window after loading, before the test draws.
        gl.Viewport(0, 0, WIDTH, HEIGHT);
    }
    // Resources are released in the reverse of the order SetUp made them: the project first, then
    // the render context, then the window.
    void TearDown() override {
        project.reset();
        render.reset();
        test::HeadlessGL<WIDTH, HEIGHT>::TearDown();
    }

    // The live operator of a name of the show.
    Operator* named(const std::string& name) const {
        auto show = parseShowSource(PICK_SHOW, "pick.tws", std::filesystem::path("."));
        if (!show) return nullptr;
        const std::vector<const OperatorNode*> order = operatorsInProjectOrder(*show);
        for (size_t i = 0; i < order.size(); ++i) {
            if (order[i]->name == name) return project->operators()[i].get();
        }
        return nullptr;
    }

    // Optional because it can only be built in SetUp once GL exists, and reset in TearDown before
    // the window goes.
    std::optional<RenderContext> render;
    std::unique_ptr<Project> project;
};

TEST_F(PickGLTest, PicksTheGeometryOrLayerThatDrewThePixel) {
    struct Case {
        const char* name;
        int32_t x;
        int32_t y;
        // The operator picked, by name, and its clip's track.
        const char* op;
        int32_t track;
    };
    // Points are in window pixels, with y passed to pickOperator together with HEIGHT. The cubes
    // and the background all belong to the view clip on track 1; the background picks the view
    // operator itself. Each track has a single clip, so the clip index is always 0.
    const Case cases[] = {
        {"the left cube", 33, 32, "left", 1},
        {"the right cube, in front of the one behind", 60, 32, "right", 1},
        {"the cube behind, beside the right one", 52, 38, "behind", 1},
        {"the background: the scene's clip", 48, 50, "view", 1},
        {"the badge over the scene", 48, 8, "badge", 4},
    };
    // A reference frame at 1 s, drawn before any pick, so the test can later show that picking
    // left the show's output unchanged.
    drawShowFrame(*project, 1.0f);
    const std::vector<uint8_t> before = window().readFrame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Picks at the same time, 1 s, as the reference frame.
        const PickedOperator picked = pickOperator(*project, 1.0f, c.x, c.y, HEIGHT);
        Operator* expected = named(c.op);
        ASSERT_TRUE(expected);
        EXPECT_EQ(picked.op, expected);
        EXPECT_EQ(picked.track, c.track);
        EXPECT_EQ(picked.clip, 0);
    }
    // The show is as it was: the same frame again.
    drawShowFrame(*project, 1.0f);
    EXPECT_EQ(window().readFrame(), before);
}

}  // namespace
}  // namespace tarnwick
