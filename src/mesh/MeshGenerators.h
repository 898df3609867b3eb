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
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                        \
    PARAM(segments, Vector3Int, "Grid vertices along x, y and z.|vertices|1 or more each") \
    PARAM(size, Vector3Float, "Edge lengths along x, y and z.|units")
    TARNWICK_OPERATOR(55, Cube, TARNWICK_FIELDS)
    TARNWICK_INPUTS()
#undef TARNWICK_FIELDS

private:
    void compute() override;
};

// A cylinder along Z: triangle-fan caps and a wall of segments.y - 1 rows of
// segments.x quads. Texture coordinates are all zero.
class Cylinder final : public MeshOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                                            \
    PARAM(segments, Vector2Int, "Vertices around the wall and rows along its height.|vertices|2 or more each") \
    PARAM(height, Float, "Length along z.|units")                                                              \
    PARAM(radius, Float, "Radius of the wall.|units")
    TARNWICK_OPERATOR(56, Cylinder, TARNWICK_FIELDS)
    TARNWICK_INPUTS()
#undef TARNWICK_FIELDS

private:
    void compute() override;
};

// One strip of count + 1 vertices along X, texture coordinates running from
// uvStart to uvEnd. It does not listen to its parameters: it is generated on
// its first execute and again only while evaluation is forced.
class Line final : public MeshOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                           \
    PARAM(count, Int, "Segments of the strip; it has count + 1 vertices.|segments|0 or more") \
    PARAM(length, Float, "Length along x.|units")                                             \
    PARAM(uvStart, Vector2Float, "Texture coordinate of the first vertex.")                   \
    PARAM(uvEnd, Vector2Float, "Texture coordinate of the last vertex.")
    TARNWICK_OPERATOR(57, Line, TARNWICK_FIELDS)
    TARNWICK_INPUTS()
#undef TARNWICK_FIELDS

    // Listed for loading only, never as their dependant (see above).
    void registerWithParameters() override {}

private:
    void compute() override;
};

// An ellipsoid of segments.y rings with segments.x - 1 vertices each, from
// the pole at -radius.y. Fewer than two on either axis keeps the previous
// mesh and leaves the operator dirty.
class Sphere final : public MeshOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                                       \
    PARAM(segments, Vector2Int, "Vertices around each ring and number of rings.|vertices|2 or more each") \
    PARAM(radius, Vector3Float, "Radii along x, y and z.|units")
    TARNWICK_OPERATOR(65, Sphere, TARNWICK_FIELDS)
    TARNWICK_INPUTS()
#undef TARNWICK_FIELDS

private:
    void compute() override;
};

// A grid in the XZ plane facing +Y.
class Plane final : public MeshOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                     \
    PARAM(segments, Vector2Int, "Grid vertices along x and z.|vertices|1 or more each") \
    PARAM(size, Vector2Float, "Extent along x and z.|units")
    TARNWICK_OPERATOR(66, Plane, TARNWICK_FIELDS)
    TARNWICK_INPUTS()
#undef TARNWICK_FIELDS

private:
    void compute() override;
};

// A single default vertex at the origin.
class Point final : public MeshOperator {
public:
    TARNWICK_OPERATOR(67, Point)
    TARNWICK_INPUTS()

private:
    void compute() override;
};

}  // namespace tarnwick
