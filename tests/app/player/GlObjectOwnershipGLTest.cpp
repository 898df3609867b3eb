// Every GL object a show makes has an owner that deletes it: loading, drawing
// and dropping a show many times on one context leaves nothing behind.
#include "app/player/LoadedShow.h"
#include "authoring/ShowFile.h"
#include "project/ShowFrame.h"
#include "render/RenderContext.h"
#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// Named, as the tests of this folder are compiled as one unit.
namespace ownership {

constexpr int32_t WIDTH = 64;
constexpr int32_t HEIGHT = 48;

// Each kind of GL object a show makes: a multisampled target with depth
// (frame buffers, render buffers, textures), a mipmapped bitmap texture, an
// effect program and textures from the pool, and display lists. One program
// only: a software rasteriser takes a tenth of a second to compile each.
constexpr const char* EVERY_OBJECT_SHOW = R"(
RenderTarget sceneTarget { width = 64 height = 48 samples = 2 }
SceneToRender scene {
    Camera { eye = (0, 0, 4) fov = 45 zoom = (1, 1) aspect = 1.3333 clearFlags = 3 nearPlane = 0.1 farPlane = 100
        SetTexture { SceneCache { passMask = 3 MeshToScene { Sphere { segments = (9, 5) radius = (1, 1, 1) } } }
                     BitmapToRender { mipmaps = 1 Canvas { width = 8 height = 8 color = #4080c0ff } } } } }
RenderTarget screen { toTexture = 0 }
Layer2D shown {
    blendSrc = 1
    blendDst = 0
    fillWidth = 1
    ChannelMixer { fxResize resize { width = 32 height = 24 } }
}
Layer2D picture {
    fillWidth = 1
    scale = (0.5, 0.5)
    BitmapToRender { Canvas { width = 4 height = 4 color = #ff8000ff } }
}
links {
    resize <- sceneTarget at 0
}
timeline {
    track { clip sceneTarget from 0 to 10 }
    track { clip scene from 0 to 10 }
    track { clip screen from 0 to 10 }
    track { clip shown from 0 to 10 }
    track { clip picture from 0 to 10 }
}
)";

class GlObjectOwnershipGLTest : public test::HeadlessGL<WIDTH, HEIGHT, 2> {};

// The names up to a bound that GL knows as objects of a kind.
using IsObject = std::function<bool(GLuint)>;
std::vector<GLuint> knownNames(const IsObject& isObject) {
    std::vector<GLuint> names;
    for (GLuint name = 1; name <= 512; ++name) {
        if (isObject(name)) names.push_back(name);
    }
    return names;
}

TEST_F(GlObjectOwnershipGLTest, AShowLoadedAndDroppedAHundredTimesLeavesNoGlObjectAlive) {
    const fs::path source = fs::temp_directory_path() / ("tarnwick-ownership-" + std::to_string(getpid()) + ".tws");
    std::ofstream(source) << EVERY_OBJECT_SHOW;
    auto file = readShowFile(source);
    fs::remove(source);
    ASSERT_TRUE(file) << file.error().message;

    GlContext& context = window().context();
    RenderContext render(context, {WIDTH, HEIGHT});
    Settings settings;
    settings.width = WIDTH;
    settings.height = HEIGHT;
    const IsObject kinds[] = {
        [](GLuint name) { return glIsTexture(name) == GL_TRUE; },
        [this](GLuint name) { return gl.IsFramebufferEXT(name) == GL_TRUE; },
        [this](GLuint name) { return gl.IsRenderbufferEXT(name) == GL_TRUE; },
        [this](GLuint name) { return gl.IsProgram(name) == GL_TRUE; },
        [](GLuint name) { return glIsList(name) == GL_TRUE; },
    };
    // Reading the screen back makes objects of the window's own, kept for
    // the next read.
    window().readFrame();
    std::vector<std::vector<GLuint>> before;
    for (const IsObject& kind : kinds) before.push_back(knownNames(kind));
    const int64_t liveBefore = context.liveObjects();

    constexpr GlObjectKind SHOWN_KINDS[] = {GlObjectKind::Texture, GlObjectKind::Framebuffer,
                                            GlObjectKind::Renderbuffer, GlObjectKind::Program,
                                            GlObjectKind::DisplayList};
    std::vector<int64_t> liveWhileLoaded;
    for (int32_t load = 0; load < 100; ++load) {
        SCOPED_TRACE("load " + std::to_string(load));
        auto project = loadShowQuietly(file->stream, settings);
        ASSERT_TRUE(project);
        prepareFrameState();
        drawShowFrame(**project, 1.0f);
        if (load == 0) {
            for (GlObjectKind kind : SHOWN_KINDS) liveWhileLoaded.push_back(context.liveObjects(kind));
            const std::vector<uint8_t> frame = window().readFrame();
            EXPECT_EQ(frame[(size_t(HEIGHT / 2) * WIDTH + WIDTH / 2) * 4], 255) << "the last layer is drawn";
        }
        project->reset();
        // What an unloaded show released goes with it.
        render.pool.deleteReleased();
        ASSERT_EQ(context.liveObjects(), liveBefore);
    }
    for (size_t i = 0; i < std::size(SHOWN_KINDS); ++i) {
        EXPECT_GT(liveWhileLoaded[i], 0) << "the show makes objects of kind " << int(SHOWN_KINDS[i]);
    }
    for (size_t i = 0; i < std::size(kinds); ++i) {
        SCOPED_TRACE("kind " + std::to_string(i));
        EXPECT_EQ(knownNames(kinds[i]), before[i]) << "names GL still knows";
    }
}

}  // namespace ownership
}  // namespace
}  // namespace tarnwick
