// The scene cache drawn for real: what its lists hold, when they are
// recorded and that they go with the node.
#include "scene/SceneCache.h"

#include "ShaderNodeTestSupport.h"
#include "TextureTestSupport.h"
#include "render/RenderTestSupport.h"
#include "scene/TextureNodes.h"
#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <memory>

namespace tarnwick {
namespace {

class SceneCacheGLTest : public test::HeadlessGL<64, 64> {};

// Enables light 0 in the lighting pass and draws a quad over the left half
// of the view in the drawing pass, counting how often it is walked.
class LitQuad final : public SceneOperator {
public:
    TARNWICK_OPERATOR(-104, LitQuad)
    void compute() override {}
    void draw(ScenePass& pass) override {
        ++draws;
        if (pass.pass == 0) {
            glEnable(GL_LIGHT0);
            return;
        }
        quad_.draw(pass);
    }
    int32_t draws = 0;

private:
    test::QuadLeaf quad_{-1, -1, 0, 1};
};

TEST_F(SceneCacheGLTest, ThePassMaskChoosesWhatIsRecordedAndReplayed) {
    struct Case {
        int32_t mask;
        bool lightPlaced;
        int32_t coveredColumns;
    };
    const Case cases[] = {{0, false, 0}, {1, true, 0}, {2, false, 32}, {3, true, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        test::loadOrtho(-1, 1, -1, 1);
        glDisable(GL_LIGHT0);
        LitQuad leaf;
        SceneCache cache;
        cache.passMask.setValue(c.mask);
        cache.appendInput(&leaf);
        test::Coverage frame = test::drawScene(cache, 64, 64);
        EXPECT_EQ(glIsEnabled(GL_LIGHT0), c.lightPlaced ? GL_TRUE : GL_FALSE);
        test::Coverage::Span columns = frame.columns();
        EXPECT_EQ(columns.last - columns.first + (columns.first >= 0 ? 1 : 0), c.coveredColumns);
        glDisable(GL_LIGHT0);
    }
}

TEST_F(SceneCacheGLTest, RecordsOnlyWhenItsSubtreeOrMaskChanged) {
    test::loadOrtho(-1, 1, -1, 1);
    LitQuad leaf;
    SceneCache cache;
    cache.passMask.setValue(3);
    cache.appendInput(&leaf);
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(test::drawScene(cache, 64, 64).columns().last, 31);
    EXPECT_EQ(leaf.draws, 2) << "one recording of each pass, replayed since";
    leaf.invalidate();
    test::drawScene(cache, 64, 64);
    EXPECT_EQ(leaf.draws, 4);
    cache.passMask.setValue(2);
    test::drawScene(cache, 64, 64);
    EXPECT_EQ(leaf.draws, 5);
    glDisable(GL_LIGHT0);
}

// Writes uvSet 1 in the lighting pass and notes what the drawing pass sees.
class UvSetProbe final : public SceneOperator {
public:
    TARNWICK_OPERATOR(-105, UvSetProbe)
    void compute() override {}
    void draw(ScenePass& pass) override {
        if (pass.pass == 0) pass.uvSet = 1;
        else seenInDrawing = pass.uvSet;
    }
    int32_t seenInDrawing = -1;
};

TEST_F(SceneCacheGLTest, BothRecordingsShareOneWalkContext) {
    for (int32_t mask : {3, 2}) {
        SCOPED_TRACE(mask);
        UvSetProbe probe;
        SceneCache cache;
        cache.passMask.setValue(mask);
        cache.appendInput(&probe);
        cache.execute();
        EXPECT_EQ(probe.seenInDrawing, mask == 3 ? 1 : 0);
    }
}

// A cached subtree looks as it does drawn live, in the recording frame and
// in the replaying one, whether the texturing node is inside the cache or
// above it. Above it, the node only binds the texture when the list is
// replayed, so the list itself must hold the texture coordinates.
TEST_F(SceneCacheGLTest, TexturedGeometryLooksAsItDoesDrawnLive) {
    struct Case {
        const char* name;
        bool textureAboveCache;
        bool generatedCoordinates;
    };
    const Case cases[] = {
        {"SetTexture inside", false, false},
        {"SetTexture above", true, false},
        {"TextureMap inside", false, true},
        {"TextureMap above", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Not uploaded yet: the cache's first execution brings it up.
        test::BitmapPicture picture(2, 2, [](int32_t x, int32_t y) { return test::quadrantTexel(x, y); });
        test::MeshLeaf square;
        test::addSquare(square.source.mesh, 2, test::WHITE_VERTEX);
        test::TexturingNodes nodes;
        SceneOperator& texturing = nodes.pick(c.generatedCoordinates);
        SceneCache cache;
        cache.passMask.setValue(3);
        Camera camera;
        test::frameOrigin(camera);
        if (c.textureAboveCache) {
            cache.appendInput(&square.leaf);
            texturing.appendInput(&cache);
            texturing.appendInput(&picture.texture);
            camera.appendInput(&texturing);
        } else {
            texturing.appendInput(&square.leaf);
            texturing.appendInput(&picture.texture);
            cache.appendInput(&texturing);
            camera.appendInput(&cache);
        }
        for (const char* frame : {"recording frame", "replaying frame"}) {
            SCOPED_TRACE(frame);
            test::drawScene(camera);
            EXPECT_EQ(test::readQuadrants(), test::AS_STORED);
            EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
        }
    }
}

TEST_F(SceneCacheGLTest, ReRecordingReplacesTheListsAndTheNodeDeletesThem) {
    test::loadOrtho(-1, 1, -1, 1);
    LitQuad leaf;
    auto cache = std::make_unique<SceneCache>();
    cache->passMask.setValue(3);
    cache->appendInput(&leaf);
    test::drawScene(*cache, 64, 64);
    GLuint firstLists[2] = {cache->lightingList(), cache->drawingList()};
    ASSERT_TRUE(glIsList(firstLists[0]) && glIsList(firstLists[1]));
    leaf.invalidate();
    test::drawScene(*cache, 64, 64);
    GLuint lists[2] = {cache->lightingList(), cache->drawingList()};
    for (GLuint list : firstLists) {
        if (list != lists[0] && list != lists[1]) {
            EXPECT_FALSE(glIsList(list)) << list;
        }
    }
    cache.reset();
    EXPECT_FALSE(glIsList(lists[0]));
    EXPECT_FALSE(glIsList(lists[1]));
    glDisable(GL_LIGHT0);
}

}  // namespace
}  // namespace tarnwick
