// The emitters: PointEmitter sets every field of the emitter state from its
// parameters, EmitTransform places the state of another emitter.
#pragma once

#include "core/FloatOperator.h"
#include "core/VectorParameters.h"
#include "physics/EmitOperator.h"

namespace tarnwick {

// Particles born at the origin moving straight up at speed; placement comes
// from an EmitTransform above it or from the scene.
class PointEmitter final : public EmitOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW) \
    PARAM(lifetime, Float, "")      \
    PARAM(capacity, Int, "")        \
    PARAM(rate, Float, "")          \
    PARAM(speed, Float, "")
    TARNWICK_OPERATOR(80, PointEmitter, TARNWICK_FIELDS)
#undef TARNWICK_FIELDS

    void execute() override;
};

// Scales, rotates (radians about X, Y, Z) and moves the placement and the
// velocity of its single input emitter; rate, lifetime and capacity pass
// unchanged. Without exactly one input it keeps the state it holds.
class EmitTransform final : public EmitOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)      \
    PARAM(translation, Vector3Float, "") \
    PARAM(rotation, Vector3Float, "")    \
    PARAM(scale, Vector3Float, "")
    TARNWICK_OPERATOR(71, EmitTransform, TARNWICK_FIELDS)
#undef TARNWICK_FIELDS

    void execute() override;
};

}  // namespace tarnwick
