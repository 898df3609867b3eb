// WaveDeformer: displaces every vertex of its subtree by a sine wave in a
// vertex shader that also lights the vertices itself.
#pragma once

#include "core/VectorParameters.h"
#include "platform/gl/ShaderProgram.h"
#include "scene/SceneOperator.h"

namespace tarnwick {

// Draws its single input in both passes with the wave program current; a
// program that does not build leaves the subtree drawn undeformed.
class WaveDeformer final : public SceneOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                                   \
    PARAM(amplitude, Vector3Float, "How far a vertex moves along x, y and z.|object units")          \
    PARAM(frequency, Vector3Float, "Waves per unit of the vertex's own x, y and z.|radians per unit") \
    PARAM(phase, Vector3Float, "Shift of the wave along x, y and z.|radians")
    TARNWICK_OPERATOR(130, WaveDeformer, TARNWICK_FIELDS)
#undef TARNWICK_FIELDS
    TARNWICK_INPUTS({OperatorFamily::Scene, 1, "Scene to ripple."})

    WaveDeformer();

    void draw(ScenePass& pass) override;
    // Builds the program on first use and uploads the three uniforms.
    void updateShader();

private:
    void compute() override;
    ShaderProgram program_;
};

}  // namespace tarnwick
