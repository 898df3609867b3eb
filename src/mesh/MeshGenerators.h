// The primitive generators Cube, Sphere, Cylinder, Plane, Line and Point:
// meshes built from parameters alone, centred on the origin.
#pragma once

#include "core/VectorParameters.h"
#include "mesh/MeshOperator.h"

namespace tarnwick {

// Segment counts are grid vertices along an axis, so n vertices make n - 1
// cells; an axis with fewer than one vertex makes the whole list empty.
// Every generator rebuilds only the lists it writes and leaves the others.

// A box of size, its faces laid out as a cross on a 4 x 3 texture grid.
class Cube final : public MeshOperator {
    TARNWICK_OPERATOR(55, Cube, {"segments", FieldType::Vector3Int}, {"size", FieldType::Vector3Float})

    Cube() { setParameters({&segments, &size}); }
    void execute() override;

    Vector3IntOperator segments;
    Vector3FloatOperator size;
};

// A cylinder along Z: triangle-fan caps and a wall of segments.y - 1 rows of
// segments.x quads. Texture coordinates are all zero.
class Cylinder final : public MeshOperator {
    TARNWICK_OPERATOR(56, Cylinder, {"segments", FieldType::Vector2Int}, {"height", FieldType::Float},
                      {"radius", FieldType::Float})

    Cylinder() { setParameters({&segments, &height, &radius}); }
    void execute() override;

    Vector2IntOperator segments;
    FloatOperator height;
    FloatOperator radius;
};

// One strip of count + 1 vertices along X, texture coordinates running from
// uvStart to uvEnd. It does not listen to its parameters: it is generated on
// its first execute and again only while evaluation is forced.
class Line final : public MeshOperator {
    TARNWICK_OPERATOR(57, Line, {"count", FieldType::Int}, {"length", FieldType::Float},
                      {"uvStart", FieldType::Vector2Float}, {"uvEnd", FieldType::Vector2Float})

    Line() { setParameters({&count, &length, &uvStart, &uvEnd}); }
    // Listed for loading only, never as their dependant (see above).
    void registerWithParameters() override {}
    void execute() override;

    IntOperator count;
    FloatOperator length;
    Vector2FloatOperator uvStart;
    Vector2FloatOperator uvEnd;
};

// An ellipsoid of segments.y rings with segments.x - 1 vertices each, from
// the pole at -radius.y. Fewer than two on either axis keeps the previous
// mesh and leaves the operator dirty.
class Sphere final : public MeshOperator {
    TARNWICK_OPERATOR(65, Sphere, {"segments", FieldType::Vector2Int}, {"radius", FieldType::Vector3Float})

    Sphere() { setParameters({&segments, &radius}); }
    void execute() override;

    Vector2IntOperator segments;
    Vector3FloatOperator radius;
};

// A grid in the XZ plane facing +Y.
class Plane final : public MeshOperator {
    TARNWICK_OPERATOR(66, Plane, {"segments", FieldType::Vector2Int}, {"size", FieldType::Vector2Float})

    Plane() { setParameters({&segments, &size}); }
    void execute() override;

    Vector2IntOperator segments;
    Vector2FloatOperator size;
};

// A single default vertex at the origin.
class Point final : public MeshOperator {
    TARNWICK_OPERATOR(67, Point)

    void execute() override;
};

}  // namespace tarnwick
