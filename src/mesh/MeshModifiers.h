// The modifiers that rebuild a mesh from their inputs' meshes: MeshAdd
// concatenates, MeshMultiply repeats, MeshTransform moves, MeshWave ripples.
#pragma once

#include "core/VectorParameters.h"
#include "mesh/MeshOperator.h"

namespace tarnwick {

// Each marks itself clean before any work, so an operator whose inputs are
// wrong does not retry every frame. Transforms are
// fromTRS(translation, rotation, scale) with rotation in radians; normals go
// through its 3 x 3 block as they are (no inverse transpose, no
// renormalisation), so a scale also scales the normals.

// Every input's points, strips, triangles and quads, in input order.
// uvSetCount becomes the largest seen and never decreases.
class MeshAdd final : public MeshOperator {
public:
    TARNWICK_OPERATOR(58, MeshAdd)

    void execute() override;
};

// count copies of the single input, copy k transformed by M^k (copy 0 is the
// input itself). Each list holds all its copies one after the other.
class MeshMultiply final : public MeshOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)      \
    PARAM(count, Int, "")                \
    PARAM(translation, Vector3Float, "") \
    PARAM(rotation, Vector3Float, "")    \
    PARAM(scale, Vector3Float, "")
    TARNWICK_OPERATOR(60, MeshMultiply, TARNWICK_FIELDS)
#undef TARNWICK_FIELDS

    void execute() override;
};

// The single input with positions and normals transformed.
//
// MeshTransform and MeshWave keep each point, triangle and quad array whose
// size still matches the input's and rewrite only the fields they compute,
// so other changes of the input (colours, texture coordinates) reach them
// only when a count changes. Strips are always copied afresh.
class MeshTransform final : public MeshOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)      \
    PARAM(translation, Vector3Float, "") \
    PARAM(rotation, Vector3Float, "")    \
    PARAM(scale, Vector3Float, "")
    TARNWICK_OPERATOR(62, MeshTransform, TARNWICK_FIELDS)
#undef TARNWICK_FIELDS

    void execute() override;
};

// Displaces every vertex of the single input: output axis e becomes
//   gain.e * e + offset.e + amplitude1.e * sin(a * frequency1.e + phase1.e)
//                         + amplitude2.e * sin(b * frequency2.e + phase2.e)
// where a and b are the other two input coordinates in axis order. Faces get
// flat normals afterwards; points and strips keep their input normals.
class MeshWave final : public MeshOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)     \
    PARAM(offset, Vector3Float, "")     \
    PARAM(gain, Vector3Float, "")       \
    PARAM(phase1, Vector3Float, "")     \
    PARAM(frequency1, Vector3Float, "") \
    PARAM(amplitude1, Vector3Float, "") \
    PARAM(phase2, Vector3Float, "")     \
    PARAM(frequency2, Vector3Float, "") \
    PARAM(amplitude2, Vector3Float, "")
    TARNWICK_OPERATOR(63, MeshWave, TARNWICK_FIELDS)
#undef TARNWICK_FIELDS

    void execute() override;
};

}  // namespace tarnwick
