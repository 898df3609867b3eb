// SceneDustParticles: an endless field of camera-facing dust sprites; a
// vertex shader wraps a fixed set of particles into a cube around the camera
// and picks each sprite's cell of an atlas by variant and by distance from a
// focus plane.
#pragma once

#include "core/FloatOperator.h"
#include "core/VectorParameters.h"
#include "platform/gl/ShaderProgram.h"
#include "scene/SceneOperator.h"

#include <cstdint>
#include <vector>

namespace tarnwick {

// One particle as the generator leaves it: 24 bytes.
struct DustParticle {
    Vec3 position;
    float size;
    float halfSize;
    int32_t row;
};
static_assert(sizeof(DustParticle) == 24);

// The generator's hash: the next state after v, and v as a value in [0, 1].
// Both wrap around in 32 bits.
uint32_t nextDustState(uint32_t v);
float dustUnit(uint32_t v);

// Its single input is a render operator whose colour texture is the sprite
// atlas: rows are particle variants, columns the same sprite ever more
// blurred, left sharp (at the focus distance) to right. Draws in the drawing
// pass only; a shader that does not build draws nothing.
class SceneDustParticles final : public SceneOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                                                \
    PARAM(count, Int, "Number of particles.|particles|0 to 4194304")                                              \
    PARAM(seed, Int, "Start of the random sequence that places the particles.")                                   \
    PARAM(cubeSize, Float, "Edge of the cube of dust kept around the camera.|scene units")                        \
    PARAM(sizeRange, Vector2Float, "Smallest and largest sprite edge.|eye-space units")                           \
    PARAM(offset, Vector3Float, "Shift of the whole field before it is wrapped.|scene units")                    \
    PARAM(focusDistance, Float, "Depth at which sprites use the sharp first atlas column.|clip-space depth")     \
    PARAM(focusRange, Float, "Depth distance from the focus at which the last atlas column is reached.")         \
    PARAM(textureCells, Vector2Int, "Atlas rows (variants) and columns (blur steps).|cells", 1, 1)               \
    PARAM(waveOffset, Vector3Float, "Phase of the drift wave, scaled by its frequency.")                         \
    PARAM(waveFrequency, Vector3Float, "Frequency of the drift wave along x, y and z.|radians per unit")        \
    PARAM(waveAmplitude, Vector3Float, "How far particles drift along x, y and z.|scene units")
    TARNWICK_OPERATOR(113, SceneDustParticles, TARNWICK_FIELDS)
#undef TARNWICK_FIELDS
    TARNWICK_INPUTS({OperatorFamily::Render, 1, "Picture whose colour texture is the sprite atlas."})

    // More particles than any frame could draw; a stream asking for more
    // gets this many instead of exhausting memory.
    static constexpr int32_t MAX_PARTICLES = 1 << 22;

    SceneDustParticles();

    void draw(ScenePass& pass) override;
    // Builds the program on first use and regenerates the particles.
    void updateShader();

    const std::vector<DustParticle>& particles() const { return particles_; }

private:
    void compute() override;
    ShaderProgram program_;
    std::vector<DustParticle> particles_;
};

}  // namespace tarnwick
