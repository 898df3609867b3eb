// The wave deformer drawn for real: where a quad lands on screen with and
// without it.
#include "scene/WaveDeformer.h"

#include "ShaderNodeTestSupport.h"
#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// Each test draws into a 64 by 64 pixel target, so view units map to whole columns and rows.
class WaveDeformerGLTest : public test::HeadlessGL<64, 64> {};

// Pi over 2, the phase at which sine is 1, or -1 when negated.
constexpr float QUARTER_TURN = 1.57079633f;

TEST_F(WaveDeformerGLTest, MovesVerticesBySineOfPositionTimesFrequencyPlusPhaseTimesAmplitude) {
    // The view spans x from -1 to 1 over 64 columns: 32 columns per unit.
    struct Case {
        const char* name;
        Vec3 amplitude, frequency, phase;
        int32_t shiftX, shiftY;
    };
    // Second case: 0.25 × sin(0·x + pi/2) = 0.25 units × 32 columns = 8 columns. Third: 0.125 × -1
    // × 32 = -4 rows.
    const Case cases[] = {
        {"zero amplitude leaves positions", {0, 0, 0}, {3, 5, 7}, {1, 2, 3}, 0, 0},
        // sin(0 · x + pi/2) = 1 everywhere: a rigid shift by the amplitude.
        {"constant wave shifts by the amplitude", {0.25f, 0, 0}, {0, 0, 0}, {QUARTER_TURN, 0, 0}, 8, 0},
        {"along y with a negative sine", {0, 0.125f, 0}, {0, 0, 0}, {0, -QUARTER_TURN, 0}, 0, -4},
    };
    test::loadOrtho(-1, 1, -1, 1);
    test::QuadLeaf plain(-0.5f, -0.5f, 0.5f, 0.5f);
    test::Coverage reference = test::drawScene(plain, 64, 64);
    // The unwaved quad covers columns 16 to 47, that is 16 columns either side of 32. Asserting it
    // first gives each case a checked baseline.
    ASSERT_EQ(reference.columns(), (test::Coverage::Span{16, 47}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds a fresh quad and deformer, so nothing carries over between cases.
        test::QuadLeaf quad(-0.5f, -0.5f, 0.5f, 0.5f);
        WaveDeformer wave;
        wave.amplitude.setValue(c.amplitude);
        wave.frequency.setValue(c.frequency);
        wave.phase.setValue(c.phase);
        wave.appendInput(&quad);
        test::Coverage waved = test::drawScene(wave, 64, 64);
        EXPECT_EQ(waved.columns(), (test::Coverage::Span{16 + c.shiftX, 47 + c.shiftX}));
        EXPECT_EQ(waved.rows(), (test::Coverage::Span{16 + c.shiftY, 47 + c.shiftY}));
        GLint program = -1;
        // Program 0 means no shader program is bound once drawing returns.
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        EXPECT_EQ(program, 0) << "the wave program stays current after the walk";
    }
}

// Neither an empty deformer nor one with two inputs may cover any pixel.
TEST_F(WaveDeformerGLTest, WithOtherThanOneInputDrawsNothing) {
    test::loadOrtho(-1, 1, -1, 1);
    test::QuadLeaf a(-0.5f, -0.5f, 0.5f, 0.5f);
    test::QuadLeaf b(-0.5f, -0.5f, 0.5f, 0.5f);
    WaveDeformer none;
    EXPECT_EQ(test::drawScene(none, 64, 64).count(), 0);
    WaveDeformer two;
    two.appendInput(&a);
    two.appendInput(&b);
    EXPECT_EQ(test::drawScene(two, 64, 64).count(), 0);
}

}  // namespace
}  // namespace tarnwick
