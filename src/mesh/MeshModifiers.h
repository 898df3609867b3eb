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
    TARNWICK_INPUTS({OperatorFamily::Mesh, MANY_INPUTS, "Meshes joined in order."})

private:
    void compute() override;
};

// count copies of the single input, copy k transformed by M^k (copy 0 is the
// input itself). Each list holds all its copies one after the other.
class MeshMultiply final : public MeshOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                            \
    PARAM(count, Int, "Number of copies, the first untransformed.|copies|0 or more")           \
    PARAM(translation, Vector3Float, "Move from one copy to the next.|units")                  \
    PARAM(rotation, Vector3Float, "Turn from one copy to the next, about x, y and z.|radians") \
    PARAM(scale, Vector3Float, "Scale from one copy to the next, per axis.")
    TARNWICK_OPERATOR(60, MeshMultiply, TARNWICK_FIELDS)
    TARNWICK_INPUTS({OperatorFamily::Mesh, 1, "Mesh to repeat."})
#undef TARNWICK_FIELDS

private:
    void compute() override;
};

// The single input with positions and normals transformed.
//
// MeshTransform and MeshWave keep each point, triangle and quad array whose
// size still matches the input's and rewrite only the fields they compute,
// so other changes of the input (colours, texture coordinates) reach them
// only when a count changes. Strips are always copied afresh.
class MeshTransform final : public MeshOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                 \
    PARAM(translation, Vector3Float, "Move.|units")                 \
    PARAM(rotation, Vector3Float, "Turn about x, y and z.|radians") \
    PARAM(scale, Vector3Float, "Scale per axis (normals scale too).")
    TARNWICK_OPERATOR(62, MeshTransform, TARNWICK_FIELDS)
    TARNWICK_INPUTS({OperatorFamily::Mesh, 1, "Mesh to transform."})
#undef TARNWICK_FIELDS

private:
    void compute() override;
};

// Displaces every vertex of the single input: output axis e becomes
//   gain.e * e + offset.e + amplitude1.e * sin(a * frequency1.e + phase1.e)
//                         + amplitude2.e * sin(b * frequency2.e + phase2.e)
// where a and b are the other two input coordinates in axis order. Faces get
// flat normals afterwards; points and strips keep their input normals.
class MeshWave final : public MeshOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                                  \
    PARAM(offset, Vector3Float, "Added to each axis.|units")                                         \
    PARAM(gain, Vector3Float, "Multiplies each axis before the waves are added.")                    \
    PARAM(phase1, Vector3Float, "Phase of the first wave, per axis.|radians")                        \
    PARAM(frequency1, Vector3Float,                                                                  \
        "Frequency of the first wave over the first other coordinate, per axis.|radians per unit")   \
    PARAM(amplitude1, Vector3Float, "Height of the first wave, per axis.|units")                     \
    PARAM(phase2, Vector3Float, "Phase of the second wave, per axis.|radians")                       \
    PARAM(frequency2, Vector3Float,                                                                  \
        "Frequency of the second wave over the second other coordinate, per axis.|radians per unit") \
    PARAM(amplitude2, Vector3Float, "Height of the second wave, per axis.|units")
    TARNWICK_OPERATOR(63, MeshWave, TARNWICK_FIELDS)
    TARNWICK_INPUTS({OperatorFamily::Mesh, 1, "Mesh to ripple."})
#undef TARNWICK_FIELDS

private:
    void compute() override;
};

}  // namespace tarnwick
