// The dust field: its generator, and the sprites drawn for real around a
// camera wherever it stands.
#include "scene/SceneDustParticles.h"

#include "ShaderNodeTestSupport.h"
#include "bitmap/Generators.h"
#include "render/BitmapToRender.h"
#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tarnwick {
namespace {

TEST(DustGenerator, HashValuesWorkedOutByHand) {
    // w = 137; 137 << 13 = 1122304; 137 ^ 1122304 = 1122441.
    EXPECT_EQ(nextDustState(1), 1122441u);
    // (0 - 771171059) mod 2^32 = 3523796237, masked 1376312589;
    // |1 - 1376312589 / 2^30| = 302570765 / 2^30 = 0.2817910...
    EXPECT_NEAR(dustUnit(0), 0.281791f, 1e-6f);
}

class SceneDustParticlesGLTest : public test::HeadlessGL<64, 64> {};

// The cube of side 10 is centred on the origin, so each coordinate must lie within half of it, ±5.
// Each size stays inside sizeRange, and each row stays below the first textureCells value, 4.
TEST_F(SceneDustParticlesGLTest, ParticlesFollowTheSeedAndStayInsideTheCube) {
    SceneDustParticles dust;
    dust.count.setValue(500);
    dust.seed.setValue(7);
    dust.cubeSize.setValue(10);
    dust.sizeRange.setValue({0.5f, 2});
    dust.textureCells.setValue({4, 8});
    // updateShader rebuilds the particles from the current properties, and particles() is read
    // only after it has run.
    dust.updateShader();
    std::vector<DustParticle> first = dust.particles();
    ASSERT_EQ(first.size(), 500u);
    bool sawRow[4] = {};
    for (const DustParticle& p : first) {
        for (float c : {p.position.x, p.position.y, p.position.z}) {
            EXPECT_GE(c, -5);
            EXPECT_LE(c, 5);
        }
        EXPECT_GE(p.size, 0.5f);
        EXPECT_LE(p.size, 2);
        // Exact equality is expected because multiplying a float by 0.5 loses nothing.
        EXPECT_EQ(p.halfSize, p.size * 0.5f);
        ASSERT_GE(p.row, 0);
        ASSERT_LE(p.row, 3);
        sawRow[p.row] = true;
    }
    // Of 500 particles, each of rows 0 to 2 must turn up at least once; row 3 is not required.
    EXPECT_TRUE(sawRow[0] && sawRow[1] && sawRow[2]);

    // focusDistance does not feed the generator, so the rebuilt vector must match the first one
    // byte for byte when compared with memcmp.
    dust.focusDistance.setValue(3);
    dust.updateShader();
    ASSERT_EQ(dust.particles().size(), first.size());
    EXPECT_EQ(std::memcmp(dust.particles().data(), first.data(), first.size() * sizeof(DustParticle)), 0);
    // A different seed must move at least the first particle.
    dust.seed.setValue(8);
    dust.updateShader();
    EXPECT_NE(dust.particles()[0].position.x, first[0].position.x);
}

// A white atlas and a dust field of 400 sprites in a cube of 16 around the
// origin, seen through a 90-degree frustum reaching 100 units.
struct DustSetup {
    Rect white{4, 4};
    BitmapToRender atlas;
    SceneDustParticles dust;

    DustSetup() {
        white.size.setValue({4, 4});
        atlas.mipmaps.setValue(0);
        atlas.appendInput(&white);
        dust.count.setValue(400);
        dust.seed.setValue(3);
        dust.cubeSize.setValue(16);
        // Equal ends of sizeRange give every sprite the same size, 0.3.
        dust.sizeRange.setValue({0.3f, 0.3f});
        dust.focusRange.setValue(1);
        // A single cell, so each sprite maps onto the whole white atlas.
        dust.textureCells.setValue({1, 1});
        dust.appendInput(&atlas);
        // The projection is set once here and drawFrom touches only the modelview. A frustum of
        // half-width 1 at near distance 1 opens 90 degrees.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-1, 1, -1, 1, 1, 100);
        glMatrixMode(GL_MODELVIEW);
    }

    // The camera at `at`, looking down -z.
    test::Coverage drawFrom(Vec3 at) {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Moving the world by -at puts the eye at `at` without turning it.
        glTranslatef(-at.x, -at.y, -at.z);
        return test::drawScene(dust, 64, 64);
    }
};

// Counts the covered pixels in the 32 x 32 block whose bottom-left corner is (x0, y0). The four
// blocks at 0 and 32 tile the 64 x 64 frame.
int32_t coveredIn(const test::Coverage& frame, int32_t x0, int32_t y0) {
    int32_t n = 0;
    for (int32_t y = y0; y < y0 + 32; ++y)
        for (int32_t x = x0; x < x0 + 32; ++x) n += frame.at(x, y);
    return n;
}

TEST_F(SceneDustParticlesGLTest, TheDustSurroundsACameraFarFromTheField) {
    DustSetup setup;
    // Unwrapped, the field would lie 20000 units away, beyond the far plane.
    test::Coverage frame = setup.drawFrom({10000.3f, -5000.7f, 20000.1f});
    // Every quadrant must hold dust, so the field must be wrapped around the eye on all sides, not
    // just ahead of it.
    for (int32_t y0 : {0, 32})
        for (int32_t x0 : {0, 32}) EXPECT_GT(coveredIn(frame, x0, y0), 0) << "quadrant " << x0 << ", " << y0;
}

TEST_F(SceneDustParticlesGLTest, MovingTheCameraByTheCubeSizeLeavesThePattern) {
    DustSetup setup;
    test::Coverage home = setup.drawFrom({0, 0, 0});
    ASSERT_GT(home.count(), 0);
    // Each step is a whole multiple of the cube size 16 (1, -2 and 4 cubes), so the wrapped field
    // must look the same from each position.
    for (Vec3 step : {Vec3{16, 0, 0}, Vec3{0, -32, 0}, Vec3{0, 0, 64}}) {
        test::Coverage moved = setup.drawFrom(step);
        int32_t differing = 0;
        for (size_t i = 0; i < home.covered.size(); ++i) differing += home.covered[i] != moved.covered[i];
        // Rounding of the wrap may flip a pixel on a sprite's edge, no more.
        EXPECT_LE(differing, home.count() / 50) << step.x << ", " << step.y << ", " << step.z;
    }
}

// The counter is created before the setup, so it sees the first atlas upload too. Three frames of
// unchanged input must upload once.
TEST_F(SceneDustParticlesGLTest, TheAtlasIsUploadedOnlyWhenItChanges) {
    test::UploadCounter counter;
    DustSetup setup;
    for (int frame = 0; frame < 3; ++frame) setup.drawFrom({0, 0, 0});
    EXPECT_EQ(counter.uploads(), 1);
    setup.dust.count.setValue(300);
    setup.drawFrom({0, 0, 0});
    EXPECT_EQ(counter.uploads(), 1) << "the particles changed, the atlas did not";
    setup.white.color.setValue({255, 0, 0, 255});
    setup.drawFrom({0, 0, 0});
    EXPECT_EQ(counter.uploads(), 2);
}

// An atlas of 8 columns by 4 rows whose column c is filled with the red
// value 10 + 30 c, whatever the row, sampled without filtering.
class ColumnAtlas final : public RenderOperator {
public:
    TARNWICK_OPERATOR(-106, ColumnAtlas)
    ColumnAtlas() {
        // Texels are written row by row, 8 RGBA texels per row. Red runs 10, 40, ... 220 across
        // the columns, all distinct and nonzero, so a pixel's red names its column.
        std::vector<uint8_t> texels;
        for (int32_t row = 0; row < 4; ++row)
            for (int32_t column = 0; column < 8; ++column) texels.insert(texels.end(), {uint8_t(10 + 30 * column), 0, 0, 255});
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        // Nearest sampling keeps each pixel to one texel's red, with no blend between neighbouring
        // columns. Only level 0 is uploaded.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 8, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    ~ColumnAtlas() override { glDeleteTextures(1, &texture_); }
    // This texture is what the dust node samples as its atlas.
    uint32_t colorTexture() override { return texture_; }

private:
    GLuint texture_ = 0;
};

TEST_F(SceneDustParticlesGLTest, TheFocusPicksTheAtlasColumn) {
    struct Case {
        const char* name;
        float focusRange;
        int32_t column;
    };
    // Depths lie within 1 of the focus at 0: a huge range keeps every sprite
    // in column 0, a tiny one pushes every sprite to the last column.
    const Case cases[] = {{"within focus", 1e6f, 0}, {"far out of focus", 1e-6f, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ColumnAtlas atlas;
        SceneDustParticles dust;
        dust.count.setValue(200);
        dust.seed.setValue(5);
        dust.cubeSize.setValue(16);
        dust.sizeRange.setValue({1, 1});
        dust.focusRange.setValue(c.focusRange);
        dust.textureCells.setValue({4, 8});
        dust.appendInput(&atlas);
        // An orthographic view from -8 to 8 frames the whole cube of side 16.
        test::loadOrtho(-8, 8, -8, 8);
        glClear(GL_COLOR_BUFFER_BIT);
        dust.execute();
        // Pass 1 is the drawing pass, the second walk that drawScene makes.
        ScenePass pass{1, 0};
        dust.draw(pass);
        std::vector<uint8_t> rgba(64 * 64 * 4);
        glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        int32_t covered = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) {
            // Black background pixels are skipped; every other pixel must carry exactly the chosen
            // column's red.
            if (rgba[i] == 0) continue;
            ++covered;
            ASSERT_EQ(rgba[i], 10 + 30 * c.column) << "pixel " << i / 4;
        }
        EXPECT_GT(covered, 0);
    }
}

TEST_F(SceneDustParticlesGLTest, NothingIsDrawnInTheLightingPassOrWithoutOneInput) {
    DustSetup setup;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT);
    setup.dust.execute();
    // A default ScenePass is the lighting walk, in which the dust draws nothing.
    ScenePass lighting;
    setup.dust.draw(lighting);
    EXPECT_EQ(test::readCoverage(64, 64).count(), 0);
    // This field has no atlas input and must draw nothing, even through both walks.
    SceneDustParticles alone;
    alone.count.setValue(400);
    alone.cubeSize.setValue(16);
    alone.sizeRange.setValue({0.3f, 0.3f});
    EXPECT_EQ(test::drawScene(alone, 64, 64).count(), 0);
}

}  // namespace
}  // namespace tarnwick
