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
    TARNWICK_OPERATOR(58, MeshAdd)

    void execute() override;
};

// count copies of the single input, copy k transformed by M^k (copy 0 is the
// input itself). Each list holds all its copies one after the other.
class MeshMultiply final : public MeshOperator {
    TARNWICK_OPERATOR(60, MeshMultiply, {"count", FieldType::Int}, {"translation", FieldType::Vector3Float},
                      {"rotation", FieldType::Vector3Float}, {"scale", FieldType::Vector3Float})

    MeshMultiply() { setParameters({&count, &translation, &rotation, &scale}); }
    void execute() override;

    IntOperator count;
    Vector3FloatOperator translation;
    Vector3FloatOperator rotation;
    Vector3FloatOperator scale;
};

// The single input with positions and normals transformed.
//
// MeshTransform and MeshWave keep each point, triangle and quad array whose
// size still matches the input's and rewrite only the fields they compute,
// so other changes of the input (colours, texture coordinates) reach them
// only when a count changes. Strips are always copied afresh.
class MeshTransform final : public MeshOperator {
    TARNWICK_OPERATOR(62, MeshTransform, {"translation", FieldType::Vector3Float},
                      {"rotation", FieldType::Vector3Float}, {"scale", FieldType::Vector3Float})

    MeshTransform() { setParameters({&translation, &rotation, &scale}); }
    void execute() override;

    Vector3FloatOperator translation;
    Vector3FloatOperator rotation;
    Vector3FloatOperator scale;
};

// Displaces every vertex of the single input: output axis e becomes
//   gain.e * e + offset.e + amplitude1.e * sin(a * frequency1.e + phase1.e)
//                         + amplitude2.e * sin(b * frequency2.e + phase2.e)
// where a and b are the other two input coordinates in axis order. Faces get
// flat normals afterwards; points and strips keep their input normals.
class MeshWave final : public MeshOperator {
    TARNWICK_OPERATOR(63, MeshWave, {"offset", FieldType::Vector3Float}, {"gain", FieldType::Vector3Float},
                      {"phase1", FieldType::Vector3Float}, {"frequency1", FieldType::Vector3Float},
                      {"amplitude1", FieldType::Vector3Float}, {"phase2", FieldType::Vector3Float},
                      {"frequency2", FieldType::Vector3Float}, {"amplitude2", FieldType::Vector3Float})

    MeshWave() {
        setParameters({&offset, &gain, &phase1, &frequency1, &amplitude1, &phase2, &frequency2, &amplitude2});
    }
    void execute() override;

    Vector3FloatOperator offset;
    Vector3FloatOperator gain;
    Vector3FloatOperator phase1;
    Vector3FloatOperator frequency1;
    Vector3FloatOperator amplitude1;
    Vector3FloatOperator phase2;
    Vector3FloatOperator frequency2;
    Vector3FloatOperator amplitude2;
};

}  // namespace tarnwick
